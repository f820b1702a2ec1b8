// Turning the bytes that a terminal sends into keys, mouse reports and
// Ctrl-Break: the xterm, vt220, rxvt and Linux console key sequences, SGR
// (and X10) mouse reports, and UTF-8 characters back into code page 437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/input_sink.h"
#include "platform/pc_keys.h"

namespace placard::terminal {

enum class InputEventKind { Key, ExtendedKey, Mouse, CtrlBreak };

enum class MouseAction { Move, Press, Release, ReleaseAll, WheelUp, WheelDown };

struct InputEvent {
	InputEventKind kind = InputEventKind::Key;
	uint8_t code = 0; // Key: character code; ExtendedKey: scan code
	MouseAction action = MouseAction::Move;
	MouseButton button = MouseButton::Left;
	int col = 0; // Mouse: terminal cell from (1, 1)
	int row = 0;
	bool operator==(const InputEvent &) const = default;

	static InputEvent key(uint8_t code);
	static InputEvent extended(uint8_t scanCode);
	static InputEvent ctrlBreak();
	static InputEvent mouse(MouseAction action, int col, int row,
	                        MouseButton button = MouseButton::Left);
};

class EscapeDecoder {
public:
	// Decodes these bytes, appending what they complete to `events`. Bytes
	// that may still be the start of a longer sequence are held back.
	void feed(const uint8_t *bytes, size_t count, std::vector<InputEvent> &events);
	// True while bytes are held back (a lone Esc so far, a sequence or a
	// UTF-8 character cut short).
	bool pending() const { return !held_.empty(); }
	// No more bytes came in time: a lone Esc is the Esc key (and Esc with
	// only '[' or 'O' after it is Esc and that character); an unfinished
	// sequence or character is dropped.
	void flush(std::vector<InputEvent> &events);

private:
	std::vector<uint8_t> held_;
};

} // namespace placard::terminal
