// What a key of a window's keyboard does for the program, as the window
// displays' key maps (SDL, Windows, the browser) give it: a character code
// of code page 437, or an extended key's scan code (platform/pc_keys.h),
// or an act of the window itself.
#pragma once

#include <cstdint>

#include "pc/input_sink.h"

namespace placard {

enum class KeyActionKind {
	None,             // nothing for the program (a character comes as text)
	Character,        // a key with this character code
	Extended,         // an extended key: reads as 0, then this scan code
	CtrlBreak,        // Ctrl+Break or Ctrl+C
	ToggleFullscreen, // Alt+Enter
	Close,            // Alt+F4 where the window is closed by it
};

struct KeyAction {
	KeyActionKind kind = KeyActionKind::None;
	uint8_t code = 0;
	bool operator==(const KeyAction &) const = default;
};

// Gives `action` to the program where it is the program's (a character, an
// extended key, Ctrl-Break): true then. None and the window's own acts are
// left to the display.
inline bool giveKeyToProgram(const KeyAction &action, InputSink &input)
{
	switch (action.kind) {
	case KeyActionKind::Character:
		input.pushKey(action.code);
		return true;
	case KeyActionKind::Extended:
		input.pushExtendedKey(action.code);
		return true;
	case KeyActionKind::CtrlBreak:
		input.ctrlBreak();
		return true;
	case KeyActionKind::None:
	case KeyActionKind::ToggleFullscreen:
	case KeyActionKind::Close:
		break;
	}
	return false;
}

} // namespace placard
