// How the browser's keyboard events become the codes that readKey gives.
#include "display/web/private/key_map.h"

#include <array>

#include "pc/cp437.h"
#include "platform/pc_keys.h"

namespace placard {

namespace {

// The PC BIOS scan codes of an extended key, alone (or with Shift) and with
// Ctrl. The keypad with Num Lock off names the same keys in `key`.
struct ExtendedKey {
	std::string_view key;
	uint8_t plain;
	uint8_t ctrl;
};

constexpr std::array<ExtendedKey, 10> NAVIGATION_KEYS = {{
    {"ArrowUp", scan::UP, scan::CTRL_UP},
    {"ArrowDown", scan::DOWN, scan::CTRL_DOWN},
    {"ArrowLeft", scan::LEFT, scan::CTRL_LEFT},
    {"ArrowRight", scan::RIGHT, scan::CTRL_RIGHT},
    {"Home", scan::HOME, scan::CTRL_HOME},
    {"End", scan::END, scan::CTRL_END},
    {"PageUp", scan::PAGE_UP, scan::CTRL_PAGE_UP},
    {"PageDown", scan::PAGE_DOWN, scan::CTRL_PAGE_DOWN},
    {"Insert", scan::INSERT, scan::CTRL_INSERT},
    {"Delete", scan::DELETE, scan::CTRL_DELETE},
}};

// "F1" to "F12" as 1 to 12; 0 for anything else.
int functionKeyNumber(std::string_view key)
{
	if (key.size() < 2 || key.size() > 3 || key[0] != 'F')
		return 0;
	int n = 0;
	for (size_t i = 1; i < key.size(); ++i) {
		if (key[i] < '0' || key[i] > '9')
			return 0;
		n = n * 10 + (key[i] - '0');
	}
	return n >= 1 && n <= 12 ? n : 0;
}

// The letter of a key with Ctrl held: the layout's letter where `key` gives
// one, else the physical key's ("KeyA" to "KeyZ"); 0 for none.
char ctrlLetter(std::string_view code, char32_t character)
{
	if (character >= U'a' && character <= U'z')
		return static_cast<char>(character);
	if (character >= U'A' && character <= U'Z')
		return static_cast<char>(character - U'A' + U'a');
	if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
		return static_cast<char>(code[3] - 'A' + 'a');
	return 0;
}

} // namespace

KeyAction mapWebKey(std::string_view code, std::string_view key, char32_t character,
                    unsigned modifiers)
{
	const bool shift = (modifiers & WEB_SHIFT) != 0;
	const bool ctrl = (modifiers & WEB_CTRL) != 0;
	const bool alt = (modifiers & WEB_ALT) != 0;
	const bool meta = (modifiers & WEB_META) != 0;
	if (meta)
		return {}; // the desktop's own shortcuts

	// Ctrl+Break arrives as "Cancel" on most systems, as Pause on some.
	if (ctrl && (code == "Pause" || key == "Cancel" || key == "Pause" ||
	             (!alt && ctrlLetter(code, character) == 'c')))
		return {KeyActionKind::CtrlBreak, 0};

	if (key == "Escape")
		return {KeyActionKind::Character, charcode::ESC};
	if (key == "Enter")
		return {KeyActionKind::Character, charcode::ENTER};
	if (key == "Backspace")
		return {KeyActionKind::Character, charcode::BACKSPACE};
	if (key == "Tab")
		return shift ? KeyAction{KeyActionKind::Extended, scan::SHIFT_TAB}
		             : KeyAction{KeyActionKind::Character, charcode::TAB};

	if (const int number = functionKeyNumber(key); number != 0)
		return {KeyActionKind::Extended, scan::functionKey(number, shift, ctrl, alt)};

	for (const ExtendedKey &entry : NAVIGATION_KEYS) {
		if (entry.key == key)
			return {KeyActionKind::Extended, ctrl ? entry.ctrl : entry.plain};
	}

	// Ctrl with a letter types its control code, as on the PC (Ctrl+A is 1).
	// Ctrl together with Alt is AltGr on some desktops: it types characters.
	if (ctrl && !alt) {
		if (const char letter = ctrlLetter(code, character); letter != 0)
			return {KeyActionKind::Character, static_cast<uint8_t>(letter - 'a' + 1)};
		return {};
	}
	if (alt && !ctrl)
		return {};

	uint8_t cp437 = 0;
	if (character >= 32 && character != 127 && unicodeToCp437(character, cp437))
		return {KeyActionKind::Character, cp437};
	return {};
}

} // namespace placard
