// How the window's keyboard events become the codes that readKey gives:
// code page 437 characters, and the PC's extended keys by scan code.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <vector>

#include "display/key_action.h"

namespace placard {

// What a key press (or its repeat) with these modifiers does. Printable
// characters give None here: they arrive as text input, in the keyboard
// layout of the desktop.
KeyAction mapKeyDown(SDL_Keycode key, uint16_t modifiers);

// The code page 437 codes of the characters of a text input event (UTF-8);
// characters that code page 437 lacks, control characters and malformed
// bytes are left out.
std::vector<uint8_t> mapTextInput(const char *utf8);

} // namespace placard
