// What a display back end feeds into the emulated PC: keys, mouse motion
// and buttons, and Ctrl-Break.
#pragma once

#include <cstdint>

namespace placard {

enum class MouseButton : uint8_t { Left = 1, Right = 2, Middle = 4 };

class InputSink {
public:
	virtual ~InputSink() = default;

	// A key with this character code waits.
	virtual void pushKey(uint8_t code) = 0;
	// An extended key waits: it reads as 0, then its scan code.
	virtual void pushExtendedKey(uint8_t scanCode) = 0;
	// Relative motion in pixels of the current mode; the position stays on
	// the screen.
	virtual void moveMouse(int dx, int dy) = 0;
	virtual void setButton(MouseButton button, bool down) = 0;
	// Ctrl-Break: keyPressed is true from now on, and the next readKey or
	// console output acts on it.
	virtual void ctrlBreak() = 0;
	// Ctrl-Break acted on at once (the window was closed, a signal came):
	// does not return.
	[[noreturn]] virtual void ctrlBreakNow() = 0;
};

} // namespace placard
