// Text mode blinks as a VGA does: 16 frames on, 16 off, at 70 frames a
// second, for attribute bit 7 and the cursor alike. The window displays
// and the web display show the phases by this clock (BlinkClock) and wake
// at its edges.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "display/display_clock.h"
#include "pc/screen.h"

namespace placard {

constexpr int VGA_FRAMES_PER_SECOND = 70;
constexpr int BLINK_FRAMES = 16;

// The blink phase `elapsedUs` microseconds after the display began:
// counted from 0, the even phases show the blinking characters.
constexpr int64_t blinkPhase(int64_t elapsedUs)
{
	return elapsedUs * VGA_FRAMES_PER_SECOND / (BLINK_FRAMES * int64_t{1'000'000});
}

constexpr bool blinkOnAfter(int64_t elapsedUs)
{
	return blinkPhase(elapsedUs) % 2 == 0;
}

// The microsecond of the next phase change after `elapsedUs`, rounded up,
// so that a wait for it ends just after the edge, not just before.
constexpr int64_t nextBlinkEdgeUs(int64_t elapsedUs)
{
	return ((blinkPhase(elapsedUs) + 1) * BLINK_FRAMES * int64_t{1'000'000} +
	        VGA_FRAMES_PER_SECOND - 1) /
	       VGA_FRAMES_PER_SECOND;
}

// A cell that blinks: attribute bit 7.
inline bool anyCellBlinks(const Screen &screen)
{
	return screen.kind == ScreenKind::Text &&
	       std::any_of(screen.cells.begin(), screen.cells.end(),
	                   [](const TextCell &cell) { return (cell.attr & 0x80) != 0; });
}

// Something on the screen blinks: the cursor or a cell of text mode.
inline bool screenHasBlink(const Screen &screen)
{
	return screen.kind == ScreenKind::Text && (screen.cursorVisible() || anyCellBlinks(screen));
}

// The blink phases of one display, counted from when it began, and whether
// its screen has anything that blinks, looked at again only when the screen
// has changed since.
class BlinkClock {
public:
	using Clock = DisplayClock;

	explicit BlinkClock(Clock::time_point started = Clock::now()) : started_(started) {}

	// Whether the blinking characters and the cursor show at `t`.
	bool onAt(Clock::time_point t) const { return blinkOnAfter(elapsedUs(t)); }

	// The first moment of the phase after the one of `t`.
	Clock::time_point nextEdge(Clock::time_point t) const
	{
		return started_ + std::chrono::microseconds(nextBlinkEdgeUs(elapsedUs(t)));
	}

	// Whether something on `screen` blinks (screenHasBlink), for the
	// screen's `changes`.
	bool screenBlinks(const Screen &screen)
	{
		if (screen.kind != ScreenKind::Text)
			return false;
		if (!checked_ || checkedChanges_ != screen.changes) {
			blinks_ = screenHasBlink(screen);
			checked_ = true;
			checkedChanges_ = screen.changes;
		}
		return blinks_;
	}

	// Whether a frame of `screen` shown in the phase `shownOn` is due for
	// the other phase at `now`.
	bool phaseMoved(const Screen &screen, bool shownOn, Clock::time_point now)
	{
		return screenBlinks(screen) && shownOn != onAt(now);
	}

	// The mode changed: the screen is looked at again.
	void forgetScreen() { checked_ = false; }

private:
	int64_t elapsedUs(Clock::time_point t) const
	{
		return std::chrono::duration_cast<std::chrono::microseconds>(t - started_).count();
	}

	Clock::time_point started_;
	bool checked_ = false;
	uint64_t checkedChanges_ = 0;
	bool blinks_ = false;
};

} // namespace placard
