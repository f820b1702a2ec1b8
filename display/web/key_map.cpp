// How the browser's keyboard events become the codes that readKey gives.
#include "display/web/private/key_map.h"

#include <array>

#include "display/key_rules.h"
#include "pc/cp437.h"

namespace placard {

namespace {

struct WebKey {
	std::string_view name;
	HostKey key;
};

// The browser's names of the keys the rules know, as KeyboardEvent.key
// gives them; the keypad with Num Lock off names the grey keys. Ctrl+Break
// arrives as "Cancel" on most systems, as Pause on some.
constexpr std::array<WebKey, 16> KEYS = {{
    {"Escape", HostKey::Escape},
    {"Enter", HostKey::Enter},
    {"Backspace", HostKey::Backspace},
    {"Tab", HostKey::Tab},
    {"ArrowUp", HostKey::Up},
    {"ArrowDown", HostKey::Down},
    {"ArrowLeft", HostKey::Left},
    {"ArrowRight", HostKey::Right},
    {"Home", HostKey::Home},
    {"End", HostKey::End},
    {"PageUp", HostKey::PageUp},
    {"PageDown", HostKey::PageDown},
    {"Insert", HostKey::Insert},
    {"Delete", HostKey::Delete},
    {"Pause", HostKey::Pause},
    {"Cancel", HostKey::Pause},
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

HostKey hostKey(std::string_view code, std::string_view key)
{
	if (code == "Pause")
		return HostKey::Pause;
	if (const int number = functionKeyNumber(key); number != 0)
		return hostFunctionKey(number);
	for (const WebKey &entry : KEYS)
		if (entry.name == key)
			return entry.key;
	return HostKey::Other;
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
	const KeyModifiers m{(modifiers & WEB_SHIFT) != 0, (modifiers & WEB_CTRL) != 0,
	                     (modifiers & WEB_ALT) != 0};
	if ((modifiers & WEB_META) != 0)
		return {}; // the desktop's own shortcuts

	// The page leaves full screen and the tab to the browser.
	const KeyAction action =
	    pcKeyAction(hostKey(code, key), ctrlLetter(code, character), m, WindowKeys{});
	if (action.kind != KeyActionKind::None)
		return action;

	// The browser gives the character with its key. With Ctrl or Alt alone
	// it is a shortcut; with both it is AltGr's character.
	if (m.ctrl != m.alt)
		return {};
	uint8_t cp437 = 0;
	if (character >= 32 && character != 127 && unicodeToCp437(character, cp437))
		return {KeyActionKind::Character, cp437};
	return {};
}

} // namespace placard
