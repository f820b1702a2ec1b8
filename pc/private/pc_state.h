// What the emulated PC's kit, console and input side share: the screen, the
// keyboard queue, the mouse, the console window and the poll clock.
#pragma once

#include <cstdint>
#include <deque>

#include "display/display.h"
#include "pc/input_sink.h"
#include "pc/screen.h"
#include "pc/settings.h"
#include "platform/console_rules.h"

namespace placard {

struct MouseState {
	bool initialised = false; // by mouseInit, undone by setMode and mouseFinish
	int x = 0;
	int y = 0;
	uint8_t buttons = 0; // bit 0 left, 1 right, 2 middle
};

struct PcState {
	PcState(const Settings &s, Display &d, InputSink &i) : settings(s), display(d), input(i) {}

	const Settings &settings;
	Display &display;
	InputSink &input;

	Screen screen;
	TextWindow window;
	std::deque<uint8_t> keys; // codes as readKey delivers them
	bool ctrlBreakPending = false;
	MouseState mouse;

	uint64_t pollNumber = 0;
	uint64_t idlePolls = 0;
	bool inputArrived = false; // during the poll under way
	uint64_t changesAtLastPoll = 0;
	// A key was taken and the screen has not changed since (see
	// PollInfo::waiting); with the change count at that time and the polls
	// since, for a key that brings no redraw at all.
	bool keyInPass = false;
	uint64_t changesAtKey = 0;
	uint64_t pollsSinceKey = 0;
	// Polls after a key that redraws nothing before a wait may block again.
	static constexpr uint64_t KEY_PASS_POLLS = 1000;

	// The kit's mark that it has drawn since the screen was last looked at
	// (see SoftKit); null until a kit is attached. Whoever is about to look
	// at the screen first publishes the mark as one step of screen.changes.
	bool *kitDrawn = nullptr;

	void publishChanges()
	{
		if (kitDrawn && *kitDrawn) {
			++screen.changes;
			*kitDrawn = false;
		}
	}

	// The mouse's range: the mode's pixels, or the 640 x 200 virtual screen
	// a mouse driver gives 80 x 25 text mode.
	int maxX() const { return screen.kind == ScreenKind::Text ? 639 : screen.width - 1; }
	int maxY() const { return screen.kind == ScreenKind::Text ? 199 : screen.height - 1; }

	// readKey delivered a key to the program.
	void keyTaken()
	{
		keyInPass = true;
		changesAtKey = screen.changes;
		pollsSinceKey = 0;
	}

	// One poll of the display: shows the screen and takes in waiting input.
	void poll()
	{
		++pollNumber;
		inputArrived = false;
		publishChanges();
		if (keyInPass && (screen.changes != changesAtKey || ++pollsSinceKey > KEY_PASS_POLLS))
			keyInPass = false;
		const bool waiting = keys.empty() && !ctrlBreakPending && !keyInPass;
		display.poll(screen, input, PollInfo{pollNumber, idlePolls, waiting});
		// A key still queued is the program's next step, not a wait: the
		// polls that take an extended key's two halves are not idle.
		const bool idle = !inputArrived && keys.empty() && screen.changes == changesAtLastPoll;
		idlePolls = idle ? idlePolls + 1 : 0;
		changesAtLastPoll = screen.changes;
	}
};

} // namespace placard
