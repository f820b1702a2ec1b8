// The frame policy of the displays that show the screen to a person.
#include "display/frame_pacer.h"

#include <algorithm>

#include "display/idle_wait.h"

namespace placard {

void FramePacer::poll(Steps &steps, const Screen &screen, InputSink &input, const PollInfo &info)
{
	bool delivered = buttons_.beginPoll(info.number, input);
	delivered = steps.pumpEvents(input) || delivered;
	const Clock::time_point now = Clock::now();
	const Clock::time_point soundWake = steps.tidy(now);

	if (!showing(screen)) {
		// The pass that changed the screen waits for the frame that shows it.
		if (policy_.waitForFrame) {
			const Clock::time_point frameAt = lastFrame_ + frameInterval_;
			while (Clock::now() < frameAt)
				wait(steps, input, frameAt);
		}
		showFrame(steps, screen);
		return;
	}
	if (repaint_ || blinkPhaseMoved(screen, now)) {
		showFrame(steps, screen);
		return;
	}
	if (!pollMaySleep(info, delivered) || buttons_.releaseHeld()) {
		// A busy program still lets the back end have its turn.
		if (policy_.longestBusy > Clock::duration::zero() && now - lastWait_ >= policy_.longestBusy)
			wait(steps, input, now);
		return;
	}

	Clock::time_point until = now + MAX_IDLE_WAIT;
	if (blink_.screenBlinks(screen))
		until = std::min(until, blink_.nextEdge(now) + policy_.blinkEdgeMargin);
	if (soundWake != Clock::time_point::max())
		until = std::min(until, std::max(soundWake, now));
	wait(steps, input, until);
	if (repaint_ || blinkPhaseMoved(screen, Clock::now()))
		showFrame(steps, screen);
}

void FramePacer::showFrame(Steps &steps, const Screen &screen)
{
	const bool blinkOn = blink_.onAt(Clock::now());
	steps.presentFrame(screen, blinkOn);
	shownBlinkOn_ = blinkOn;
	lastFrame_ = Clock::now();
	lastWait_ = lastFrame_;
	shownOnce_ = true;
	shownChanges_ = screen.changes;
	repaint_ = false;
}

bool FramePacer::blinkPhaseMoved(const Screen &screen, Clock::time_point now)
{
	return shownOnce_ && blink_.phaseMoved(screen, shownBlinkOn_, now);
}

void FramePacer::wait(Steps &steps, InputSink &input, Clock::time_point until)
{
	steps.waitForEvents(input, until);
	lastWait_ = Clock::now();
}

} // namespace placard
