// How the browser's keyboard events become the codes that readKey gives:
// code page 437 characters, and the PC's extended keys by scan code, as the
// window display gives them.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/key_action.h"

namespace placard {

// The modifier keys held, as the page reports them.
constexpr unsigned WEB_SHIFT = 1;
constexpr unsigned WEB_CTRL = 2;
constexpr unsigned WEB_ALT = 4;
constexpr unsigned WEB_META = 8;

// What a keydown (or its repeat) does. `code` and `key` are the event's
// KeyboardEvent.code and .key; `character` is the one character that `key`
// names (0 when it names a key such as "ArrowUp"), typed in the keyboard
// layout of the desktop.
KeyAction mapWebKey(std::string_view code, std::string_view key, char32_t character,
                    unsigned modifiers);

} // namespace placard
