// The mouse buttons as a display tells the program of them. A release that
// comes sooner than CLICK_POLLS polls after its press was delivered is held
// back until then, so that the program's next mouseState sees even the
// quickest click (a program polls the keyboard and the mouse in turn).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/input_sink.h"

namespace placard {

class ButtonLatch {
public:
	static constexpr uint64_t CLICK_POLLS = 2;
	// By index: 0 left, 1 right, 2 middle.
	static constexpr std::array<MouseButton, 3> BUTTONS = {MouseButton::Left, MouseButton::Right,
	                                                       MouseButton::Middle};

	// The display's poll `number` (PollInfo::number) begins: the releases
	// held back that are now due go to `input`. True when any did.
	bool beginPoll(uint64_t number, InputSink &input);
	// Button `index` went down or up; true when `input` was told.
	bool change(size_t index, bool down, InputSink &input);
	// Every button up, with `input` told of those that were down: no button
	// stays held for the program while the display is not looking.
	void releaseAll(InputSink &input);
	// A release waits for its poll: the display must not sleep until then.
	bool releaseHeld() const;

private:
	struct State {
		bool down = false;          // as the program was told
		bool releaseHeld = false;   // released, but not yet told
		uint64_t pressedAtPoll = 0; // poll at which the press was delivered
	};

	bool releaseDue(const State &state) const
	{
		return pollNumber_ >= state.pressedAtPoll + CLICK_POLLS;
	}

	std::array<State, BUTTONS.size()> buttons_{};
	uint64_t pollNumber_ = 0;
};

} // namespace placard
