// The rules by which a key pressed on a host's keyboard becomes what the
// program reads, written once for the window displays (SDL, Windows, the
// browser). Each display's key map only tells its host's key codes apart
// (a table from host code to HostKey) and hands the key to pcKeyAction.
#pragma once

#include <cstdint>

#include "display/key_action.h"

namespace placard {

// The keys whose meaning the rules know, by what they are on a PC
// keyboard. Break is the Pause key as some hosts report it with Ctrl held
// (a key of its own there).
enum class HostKey : uint8_t {
	Other, // any key the rules leave alone (a letter is told by its letter)
	Escape,
	Enter,
	Backspace,
	Tab,
	Up,
	Down,
	Left,
	Right,
	Home,
	End,
	PageUp,
	PageDown,
	Insert,
	Delete,
	Pause,
	Break,
	F1,
	F2,
	F3,
	F4,
	F5,
	F6,
	F7,
	F8,
	F9,
	F10,
	F11,
	F12,
};

// The function key numbered 1 to 12.
constexpr HostKey hostFunctionKey(int number)
{
	return static_cast<HostKey>(static_cast<int>(HostKey::F1) + number - 1);
}

struct KeyModifiers {
	bool shift = false;
	bool ctrl = false;
	bool alt = false;
};

// What the display's window does itself with a key, before the program
// sees it.
struct WindowKeys {
	bool altEnterFullscreen = false; // Alt+Enter switches to and from full screen
	bool altF4Closes = false;        // Alt+F4 closes the window
};

// What `key` does with these modifiers. `letter` is the letter 'a' to 'z'
// that the key types, or 0: with Ctrl it types its control code (Ctrl+A is
// 1) and Ctrl+C breaks. Ctrl together with Alt is AltGr on many layouts,
// which types characters: a letter with both is left alone. None for a key
// the program does not read as a key (a character that comes as text).
KeyAction pcKeyAction(HostKey key, char letter, KeyModifiers modifiers, WindowKeys window);

} // namespace placard
