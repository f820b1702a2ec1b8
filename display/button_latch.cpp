/*
 * Passes a press on at once but may hold its release back for some polls. change() stamps a press
 * with the poll number that beginPoll() stored last, and beginPoll() later delivers the held
 * releases that are due. releaseAll() skips the wait.
 */
#include "display/button_latch.h"

#include <algorithm>

namespace placard {

bool ButtonLatch::beginPoll(uint64_t number, InputSink &input)
{
	pollNumber_ = number;
	bool delivered = false;
	for (size_t i = 0; i < BUTTONS.size(); ++i) {
		State &state = buttons_[i];
		if (!state.releaseHeld || !releaseDue(state))
			continue;
		state = State{};
		input.setButton(BUTTONS[i], false);
		delivered = true;
	}
	return delivered;
}

bool ButtonLatch::change(size_t index, bool down, InputSink &input)
{
	if (index >= BUTTONS.size())
		return false;
	State &state = buttons_[index];
	if (down) {
		// Pressed again while a release waits: the release is dropped and the program sees one
		// unbroken press.
		state.releaseHeld = false;
		if (state.down)
			return false;
		state.down = true;
		state.pressedAtPoll = pollNumber_;
		input.setButton(BUTTONS[index], true);
		return true;
	}
	if (!state.down)
		return false;
	// Pressed at poll 5, a release during poll 5 or 6 waits for beginPoll(7).
	if (!releaseDue(state)) {
		state.releaseHeld = true;
		return false;
	}
	state.down = false;
	state.releaseHeld = false;
	input.setButton(BUTTONS[index], false);
	return true;
}

void ButtonLatch::releaseAll(InputSink &input)
{
	for (size_t i = 0; i < BUTTONS.size(); ++i) {
		if (buttons_[i].down)
			input.setButton(BUTTONS[i], false);
		buttons_[i] = State{};
	}
}

bool ButtonLatch::releaseHeld() const
{
	return std::any_of(buttons_.begin(), buttons_.end(),
	                   [](const State &state) { return state.releaseHeld; });
}

} // namespace placard
