// When a display that shows the screen to a person draws a frame, and how
// long its poll may sleep: one policy for the SDL and Windows windows and
// the web page, each of which supplies only its own event pump, its wait
// on events and its present step.
//
// The program waits in polling loops without pause. A poll that finds the
// screen changed shows it, no sooner than one frame after the last one (a
// window), so that a pass of drawing calls ends in one frame. A blink edge
// of text mode, or a window that must be painted again, shows a frame too.
// When the machine reports that the program plainly waits and a whole round
// of polls found nothing (pollMaySleep), a poll sleeps on the back end's
// events until the next blink edge, the end of a sound, or MAX_IDLE_WAIT.
#pragma once

#include <chrono>
#include <cstdint>

#include "display/blink.h"
#include "display/button_latch.h"
#include "display/display.h"
#include "display/display_clock.h"
#include "pc/input_sink.h"
#include "pc/screen.h"

namespace placard {

class FramePacer {
public:
	using Clock = DisplayClock;

	// A back end's own steps.
	class Steps {
	public:
		// Takes every waiting event; true when input went to the program.
		virtual bool pumpEvents(InputSink &input) = 0;
		// Sleeps on the back end's events until `until` at the latest,
		// taking those that arrive; a time already past only takes them.
		virtual void waitForEvents(InputSink &input, Clock::time_point until) = 0;
		// Shows the screen now, the blinking characters and the cursor on
		// or off as `blinkOn` says.
		virtual void presentFrame(const Screen &screen, bool blinkOn) = 0;
		// Done at the start of every poll (a sound device that has drained
		// is closed): the latest moment the back end must be woken at, or
		// Clock::time_point::max().
		virtual Clock::time_point tidy(Clock::time_point /*now*/)
		{
			return Clock::time_point::max();
		}

	protected:
		~Steps() = default;
	};

	struct Policy {
		// A changed screen waits for the next frame after the last one
		// (the windows). The web page's present waits for the browser's
		// animation frame itself.
		bool waitForFrame = true;
		// A wait for a blink edge lasts this much longer, for a clock that
		// may end a wait a hair early (the web page's).
		Clock::duration blinkEdgeMargin = Clock::duration::zero();
		// A program that polls without waiting still gives the back end a
		// wait this often (the web page, whose one thread is the browser's);
		// zero for never.
		Clock::duration longestBusy = Clock::duration::zero();
	};

	FramePacer() = default;
	explicit FramePacer(const Policy &policy) : policy_(policy) {}

	void poll(Steps &steps, const Screen &screen, InputSink &input, const PollInfo &info);
	// Shows the screen now, whatever has changed.
	void showFrame(Steps &steps, const Screen &screen);

	// The display's frame rate; the windows take the screen's own.
	void setFrameInterval(Clock::duration interval) { frameInterval_ = interval; }
	// The window must be painted again (it was uncovered, resized, or
	// switched to full screen): the next poll shows a frame.
	void repaintNeeded() { repaint_ = true; }
	// A new mode: the next poll shows a frame.
	void modeChanged()
	{
		shownOnce_ = false;
		blink_.forgetScreen();
	}
	// Whether the screen as last shown is still what it holds.
	bool showing(const Screen &screen) const
	{
		return shownOnce_ && screen.changes == shownChanges_;
	}

	BlinkClock &blink() { return blink_; }
	ButtonLatch &buttons() { return buttons_; }

private:
	bool blinkPhaseMoved(const Screen &screen, Clock::time_point now);
	void wait(Steps &steps, InputSink &input, Clock::time_point until);

	Policy policy_;
	BlinkClock blink_;
	ButtonLatch buttons_;
	Clock::duration frameInterval_ = std::chrono::microseconds(1'000'000 / 60);
	Clock::time_point lastFrame_{};
	Clock::time_point lastWait_ = Clock::now();
	bool shownOnce_ = false;
	uint64_t shownChanges_ = 0;
	bool shownBlinkOn_ = true;
	bool repaint_ = false;
};

} // namespace placard
