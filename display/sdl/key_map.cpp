// How the window's keyboard events become the codes that readKey gives.
#include "display/sdl/private/key_map.h"

#include <array>

#include "pc/cp437.h"
#include "platform/pc_keys.h"

namespace placard {

namespace {

// The PC BIOS scan codes of an extended key, alone (or with Shift) and with
// Ctrl; 0 where the BIOS gives none.
struct ExtendedKey {
	SDL_Keycode key;
	uint8_t plain;
	uint8_t ctrl;
};

// The grey keys, and the keypad's with Num Lock off, which the BIOS reads the
// same way.
constexpr std::array<ExtendedKey, 20> NAVIGATION_KEYS = {{
    {SDLK_UP, scan::UP, scan::CTRL_UP},
    {SDLK_DOWN, scan::DOWN, scan::CTRL_DOWN},
    {SDLK_LEFT, scan::LEFT, scan::CTRL_LEFT},
    {SDLK_RIGHT, scan::RIGHT, scan::CTRL_RIGHT},
    {SDLK_HOME, scan::HOME, scan::CTRL_HOME},
    {SDLK_END, scan::END, scan::CTRL_END},
    {SDLK_PAGEUP, scan::PAGE_UP, scan::CTRL_PAGE_UP},
    {SDLK_PAGEDOWN, scan::PAGE_DOWN, scan::CTRL_PAGE_DOWN},
    {SDLK_INSERT, scan::INSERT, scan::CTRL_INSERT},
    {SDLK_DELETE, scan::DELETE, scan::CTRL_DELETE},
    {SDLK_KP_8, scan::UP, scan::CTRL_UP},
    {SDLK_KP_2, scan::DOWN, scan::CTRL_DOWN},
    {SDLK_KP_4, scan::LEFT, scan::CTRL_LEFT},
    {SDLK_KP_6, scan::RIGHT, scan::CTRL_RIGHT},
    {SDLK_KP_7, scan::HOME, scan::CTRL_HOME},
    {SDLK_KP_1, scan::END, scan::CTRL_END},
    {SDLK_KP_9, scan::PAGE_UP, scan::CTRL_PAGE_UP},
    {SDLK_KP_3, scan::PAGE_DOWN, scan::CTRL_PAGE_DOWN},
    {SDLK_KP_0, scan::INSERT, scan::CTRL_INSERT},
    {SDLK_KP_PERIOD, scan::DELETE, scan::CTRL_DELETE},
}};

bool isKeypadKey(SDL_Keycode key)
{
	return (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD;
}

} // namespace

KeyAction mapKeyDown(SDL_Keycode key, uint16_t modifiers)
{
	const bool shift = (modifiers & KMOD_SHIFT) != 0;
	const bool ctrl = (modifiers & KMOD_CTRL) != 0;
	const bool alt = (modifiers & KMOD_ALT) != 0;
	const bool numLock = (modifiers & KMOD_NUM) != 0;

	if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt && !ctrl)
		return {KeyActionKind::ToggleFullscreen, 0};
	if (ctrl && (key == SDLK_PAUSE || key == SDLK_c))
		return {KeyActionKind::CtrlBreak, 0};

	switch (key) {
	case SDLK_ESCAPE:
		return {KeyActionKind::Character, charcode::ESC};
	case SDLK_RETURN:
	case SDLK_KP_ENTER:
		return {KeyActionKind::Character, charcode::ENTER};
	case SDLK_BACKSPACE:
		return {KeyActionKind::Character, charcode::BACKSPACE};
	case SDLK_TAB:
		if (shift)
			return {KeyActionKind::Extended, scan::SHIFT_TAB};
		return {KeyActionKind::Character, charcode::TAB};
	default:
		break;
	}

	if (key >= SDLK_F1 && key <= SDLK_F12)
		return {KeyActionKind::Extended,
		        scan::functionKey(static_cast<int>(key - SDLK_F1) + 1, shift, ctrl, alt)};

	// With Num Lock on the keypad types digits, which come as text.
	if (!(isKeypadKey(key) && numLock)) {
		for (const ExtendedKey &entry : NAVIGATION_KEYS) {
			if (entry.key != key)
				continue;
			return {KeyActionKind::Extended, ctrl ? entry.ctrl : entry.plain};
		}
	}

	// Ctrl with a letter types its control code, as on the PC (Ctrl+A is 1).
	// Ctrl together with Alt is left alone: some layouts type characters so.
	if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z)
		return {KeyActionKind::Character, static_cast<uint8_t>(key - SDLK_a + 1)};
	return {};
}

std::vector<uint8_t> mapTextInput(const char *utf8)
{
	std::vector<uint8_t> codes;
	if (utf8 == nullptr)
		return codes;
	const auto *p = reinterpret_cast<const unsigned char *>(utf8);
	while (*p != 0) {
		const unsigned char lead = *p;
		int length = 0;
		char32_t c = 0;
		if (lead < 0x80) {
			length = 1;
			c = lead;
		} else if ((lead & 0xE0) == 0xC0) {
			length = 2;
			c = lead & 0x1Fu;
		} else if ((lead & 0xF0) == 0xE0) {
			length = 3;
			c = lead & 0x0Fu;
		} else if ((lead & 0xF8) == 0xF0) {
			length = 4;
			c = lead & 0x07u;
		} else {
			++p; // a stray continuation byte or an invalid lead
			continue;
		}
		int taken = 1;
		while (taken < length && (p[taken] & 0xC0) == 0x80) {
			c = (c << 6) | (p[taken] & 0x3Fu);
			++taken;
		}
		p += taken;
		if (taken < length)
			continue; // cut short
		static constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0x80, 0x800, 0x10000};
		if (c < SMALLEST[static_cast<size_t>(length)] || c > 0x10FFFF ||
		    (c >= 0xD800 && c <= 0xDFFF))
			continue; // overlong or not a character
		uint8_t code = 0;
		if (c >= 32 && c != 127 && unicodeToCp437(c, code))
			codes.push_back(code);
	}
	return codes;
}

} // namespace placard
