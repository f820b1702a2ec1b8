// How the Windows window's keyboard messages become the codes that readKey
// gives: code page 437 characters, and the PC's extended keys by scan code.
// Plain numbers only, so that the map is tested on any machine.
#pragma once

#include <cstdint>
#include <vector>

#include "display/key_rules.h"

namespace placard {

// The Windows virtual-key codes (VK_ in WinUser.h) that the map reads.
namespace vk {
constexpr uint16_t CANCEL = 0x03; // Ctrl+Break
constexpr uint16_t BACK = 0x08;
constexpr uint16_t TAB = 0x09;
constexpr uint16_t RETURN = 0x0D;
constexpr uint16_t PAUSE = 0x13;
constexpr uint16_t ESCAPE = 0x1B;
constexpr uint16_t PRIOR = 0x21; // Page Up
constexpr uint16_t NEXT = 0x22;  // Page Down
constexpr uint16_t END = 0x23;
constexpr uint16_t HOME = 0x24;
constexpr uint16_t LEFT = 0x25;
constexpr uint16_t UP = 0x26;
constexpr uint16_t RIGHT = 0x27;
constexpr uint16_t DOWN = 0x28;
constexpr uint16_t INSERT = 0x2D;
constexpr uint16_t DEL = 0x2E;
constexpr uint16_t KEY_A = 0x41; // the letters are their capitals' codes
constexpr uint16_t KEY_Z = 0x5A;
constexpr uint16_t F1 = 0x70;
constexpr uint16_t F12 = 0x7B;
} // namespace vk

// What a WM_KEYDOWN or WM_SYSKEYDOWN (or its repeat) of virtual key `key`
// with these modifiers does. Windows has already read the keypad by Num
// Lock: with it off the keypad's keys come as the grey keys' codes, with it
// on as digits, which come as characters.
KeyAction mapVirtualKey(uint16_t key, KeyModifiers modifiers);

// Turns the UTF-16 units of WM_CHAR messages into code page 437 codes. A
// character is whole only with its second half when it needs two units.
class CharacterDecoder {
public:
	// The codes that this unit completes: none, or one. Control characters
	// (the keys above deliver them), characters that code page 437 lacks
	// and stray halves give none.
	std::vector<uint8_t> take(uint16_t unit);

private:
	uint16_t high_ = 0; // a first half waiting for its second
};

} // namespace placard
