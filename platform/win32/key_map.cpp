// How the Windows window's keyboard messages become the codes that readKey
// gives.
#include "platform/win32/private/key_map.h"

#include <array>

#include "platform/cp437.h"

namespace placard {

namespace {

// The PC BIOS scan codes of an extended key, alone (or with Shift) and with
// Ctrl.
struct ExtendedKey {
	uint16_t key;
	uint8_t plain;
	uint8_t ctrl;
};

constexpr std::array<ExtendedKey, 10> NAVIGATION_KEYS = {{
    {vk::UP, 72, 141},
    {vk::DOWN, 80, 145},
    {vk::LEFT, 75, 115},
    {vk::RIGHT, 77, 116},
    {vk::HOME, 71, 119},
    {vk::END, 79, 117},
    {vk::PRIOR, 73, 132},
    {vk::NEXT, 81, 118},
    {vk::INSERT, 82, 146},
    {vk::DEL, 83, 147},
}};

// F1 to F10 are 59 to 68, with Shift 84 to 93, Ctrl 94 to 103, Alt 104 to
// 113; F11 and F12 are 133 and 134, then 135, 136; 137, 138; 139, 140.
KeyAction functionKey(int number, const KeyModifiers &m)
{
	int code = 0;
	if (number <= 10) {
		const int base = m.alt ? 104 : m.ctrl ? 94 : m.shift ? 84 : 59;
		code = base + number - 1;
	} else {
		const int base = m.alt ? 139 : m.ctrl ? 137 : m.shift ? 135 : 133;
		code = base + number - 11;
	}
	return {KeyActionKind::Extended, static_cast<uint8_t>(code)};
}

} // namespace

KeyAction mapVirtualKey(uint16_t key, KeyModifiers m)
{
	if (key == vk::RETURN && m.alt && !m.ctrl)
		return {KeyActionKind::ToggleFullscreen, 0};
	if (key == vk::F4 && m.alt && !m.ctrl)
		return {KeyActionKind::Close, 0};
	if (key == vk::CANCEL || (m.ctrl && (key == vk::PAUSE || key == vk::KEY_C)))
		return {KeyActionKind::CtrlBreak, 0};

	switch (key) {
	case vk::ESCAPE:
		return {KeyActionKind::Character, 27};
	case vk::RETURN:
		return {KeyActionKind::Character, 13};
	case vk::BACK:
		return {KeyActionKind::Character, 8};
	case vk::TAB:
		if (m.shift)
			return {KeyActionKind::Extended, 15};
		return {KeyActionKind::Character, 9};
	default:
		break;
	}

	if (key >= vk::F1 && key <= vk::F12)
		return functionKey(key - vk::F1 + 1, m);
	for (const ExtendedKey &entry : NAVIGATION_KEYS) {
		if (entry.key == key)
			return {KeyActionKind::Extended, m.ctrl ? entry.ctrl : entry.plain};
	}
	// Ctrl with a letter types its control code, as on the PC (Ctrl+A is 1).
	// Ctrl together with Alt is AltGr on many layouts, which types
	// characters: left alone.
	if (m.ctrl && !m.alt && key >= vk::KEY_A && key <= vk::KEY_Z)
		return {KeyActionKind::Character, static_cast<uint8_t>(key - vk::KEY_A + 1)};
	return {};
}

std::vector<uint8_t> CharacterDecoder::take(uint16_t unit)
{
	char32_t c = unit;
	if (unit >= 0xD800 && unit <= 0xDBFF) {
		high_ = unit;
		return {};
	}
	if (unit >= 0xDC00 && unit <= 0xDFFF) {
		if (high_ == 0)
			return {};
		c = 0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00u);
	}
	high_ = 0;
	uint8_t code = 0;
	if (c < 32 || c == 127 || !unicodeToCp437(c, code))
		return {};
	return {code};
}

} // namespace placard
