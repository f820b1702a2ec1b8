// How the browser's keyboard events become the codes that readKey gives.
#include "platform/web/private/key_map.h"

#include <array>

#include "platform/cp437.h"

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
    {"ArrowUp", 72, 141},
    {"ArrowDown", 80, 145},
    {"ArrowLeft", 75, 115},
    {"ArrowRight", 77, 116},
    {"Home", 71, 119},
    {"End", 79, 117},
    {"PageUp", 73, 132},
    {"PageDown", 81, 118},
    {"Insert", 82, 146},
    {"Delete", 83, 147},
}};

// F1 to F10 are 59 to 68, with Shift 84 to 93, Ctrl 94 to 103, Alt 104 to
// 113; F11 and F12 are 133 and 134, then 135, 136; 137, 138; 139, 140.
WebKeyAction functionKey(int number, bool shift, bool ctrl, bool alt)
{
	int code = 0;
	if (number <= 10) {
		const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
		code = base + number - 1;
	} else {
		const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
		code = base + number - 11;
	}
	return {WebKeyActionKind::Extended, static_cast<uint8_t>(code)};
}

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

WebKeyAction mapWebKey(std::string_view code, std::string_view key, char32_t character,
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
		return {WebKeyActionKind::CtrlBreak, 0};

	if (key == "Escape")
		return {WebKeyActionKind::Character, 27};
	if (key == "Enter")
		return {WebKeyActionKind::Character, 13};
	if (key == "Backspace")
		return {WebKeyActionKind::Character, 8};
	if (key == "Tab")
		return shift ? WebKeyAction{WebKeyActionKind::Extended, 15}
		             : WebKeyAction{WebKeyActionKind::Character, 9};

	if (const int number = functionKeyNumber(key); number != 0)
		return functionKey(number, shift, ctrl, alt);

	for (const ExtendedKey &entry : NAVIGATION_KEYS) {
		if (entry.key == key)
			return {WebKeyActionKind::Extended, ctrl ? entry.ctrl : entry.plain};
	}

	// Ctrl with a letter types its control code, as on the PC (Ctrl+A is 1).
	// Ctrl together with Alt is AltGr on some desktops: it types characters.
	if (ctrl && !alt) {
		if (const char letter = ctrlLetter(code, character); letter != 0)
			return {WebKeyActionKind::Character, static_cast<uint8_t>(letter - 'a' + 1)};
		return {};
	}
	if (alt && !ctrl)
		return {};

	uint8_t cp437 = 0;
	if (character >= 32 && character != 127 && unicodeToCp437(character, cp437))
		return {WebKeyActionKind::Character, cp437};
	return {};
}

} // namespace placard
