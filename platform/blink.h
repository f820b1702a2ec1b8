// Text mode blinks as a VGA does: 16 frames on, 16 off, at 70 frames a
// second, for attribute bit 7 and the cursor alike. The window displays
// show the phases by this clock and wake at its edges.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/screen.h"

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

} // namespace placard
