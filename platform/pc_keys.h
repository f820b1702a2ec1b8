// The PC keyboard's codes as readKey delivers them: the character codes of
// the plain keys, and the BIOS scan codes that follow a 0 for the extended
// keys. The viewer, the input script and every display take them from here.
#pragma once

#include <cstdint>

namespace placard {

// Character codes of the keys that type no glyph.
namespace charcode {
constexpr uint8_t BACKSPACE = 8;
constexpr uint8_t TAB = 9;
constexpr uint8_t ENTER = 13;
constexpr uint8_t ESC = 27;
constexpr uint8_t SPACE = 32;
} // namespace charcode

// Scan codes of the extended keys.
namespace scan {
constexpr uint8_t SHIFT_TAB = 15;
constexpr uint8_t HOME = 71;
constexpr uint8_t UP = 72;
constexpr uint8_t PAGE_UP = 73;
constexpr uint8_t LEFT = 75;
constexpr uint8_t RIGHT = 77;
constexpr uint8_t END = 79;
constexpr uint8_t DOWN = 80;
constexpr uint8_t PAGE_DOWN = 81;
constexpr uint8_t INSERT = 82;
constexpr uint8_t DELETE = 83;

// The grey keys with Ctrl.
constexpr uint8_t CTRL_LEFT = 115;
constexpr uint8_t CTRL_RIGHT = 116;
constexpr uint8_t CTRL_END = 117;
constexpr uint8_t CTRL_PAGE_DOWN = 118;
constexpr uint8_t CTRL_HOME = 119;
constexpr uint8_t CTRL_PAGE_UP = 132;
constexpr uint8_t CTRL_UP = 141;
constexpr uint8_t CTRL_DOWN = 145;
constexpr uint8_t CTRL_INSERT = 146;
constexpr uint8_t CTRL_DELETE = 147;

// F1 to F10 follow each other from these codes, alone and with Shift, Ctrl
// or Alt; F11 and F12 likewise.
constexpr uint8_t F1 = 59;
constexpr uint8_t SHIFT_F1 = 84;
constexpr uint8_t CTRL_F1 = 94;
constexpr uint8_t ALT_F1 = 104;
constexpr uint8_t F11 = 133;
constexpr uint8_t SHIFT_F11 = 135;
constexpr uint8_t CTRL_F11 = 137;
constexpr uint8_t ALT_F11 = 139;

// The code of function key F`number` (1 to 12); Alt takes precedence over
// Ctrl, and Ctrl over Shift.
constexpr uint8_t functionKey(int number, bool shift, bool ctrl, bool alt)
{
	if (number <= 10)
		return static_cast<uint8_t>((alt     ? ALT_F1
		                             : ctrl  ? CTRL_F1
		                             : shift ? SHIFT_F1
		                                     : F1) +
		                            number - 1);
	return static_cast<uint8_t>((alt     ? ALT_F11
	                             : ctrl  ? CTRL_F11
	                             : shift ? SHIFT_F11
	                                     : F11) +
	                            number - 11);
}
} // namespace scan

} // namespace placard
