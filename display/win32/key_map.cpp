// How the Windows window's keyboard messages become the codes that readKey
// gives.
#include "display/win32/private/key_map.h"

#include <array>

#include "pc/cp437.h"
#include "platform/pc_keys.h"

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
    {vk::UP, scan::UP, scan::CTRL_UP},
    {vk::DOWN, scan::DOWN, scan::CTRL_DOWN},
    {vk::LEFT, scan::LEFT, scan::CTRL_LEFT},
    {vk::RIGHT, scan::RIGHT, scan::CTRL_RIGHT},
    {vk::HOME, scan::HOME, scan::CTRL_HOME},
    {vk::END, scan::END, scan::CTRL_END},
    {vk::PRIOR, scan::PAGE_UP, scan::CTRL_PAGE_UP},
    {vk::NEXT, scan::PAGE_DOWN, scan::CTRL_PAGE_DOWN},
    {vk::INSERT, scan::INSERT, scan::CTRL_INSERT},
    {vk::DEL, scan::DELETE, scan::CTRL_DELETE},
}};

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
		return {KeyActionKind::Character, charcode::ESC};
	case vk::RETURN:
		return {KeyActionKind::Character, charcode::ENTER};
	case vk::BACK:
		return {KeyActionKind::Character, charcode::BACKSPACE};
	case vk::TAB:
		if (m.shift)
			return {KeyActionKind::Extended, scan::SHIFT_TAB};
		return {KeyActionKind::Character, charcode::TAB};
	default:
		break;
	}

	if (key >= vk::F1 && key <= vk::F12)
		return {KeyActionKind::Extended,
		        scan::functionKey(key - vk::F1 + 1, m.shift, m.ctrl, m.alt)};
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
