// The web display's keyboard: KeyboardEvent code and key to the codes that
// readKey gives, as the window display gives them.
#include <gtest/gtest.h>

#include "display/web/private/key_map.h"

namespace placard {
namespace {

KeyAction character(uint8_t code)
{
	return {KeyActionKind::Character, code};
}
KeyAction extended(uint8_t code)
{
	return {KeyActionKind::Extended, code};
}
constexpr KeyAction NONE{};
constexpr KeyAction BREAK{KeyActionKind::CtrlBreak, 0};

TEST(WebKeyMap, KeysAsThePcReadsThem)
{
	struct Case {
		const char *code;
		const char *key;
		char32_t character;
		unsigned modifiers;
		KeyAction action;
	};
	const std::vector<Case> cases = {
	    {"Escape", "Escape", 0, 0, character(27)},
	    {"Enter", "Enter", 0, 0, character(13)},
	    {"NumpadEnter", "Enter", 0, 0, character(13)},
	    {"Backspace", "Backspace", 0, 0, character(8)},
	    {"Tab", "Tab", 0, 0, character(9)},
	    {"Tab", "Tab", 0, WEB_SHIFT, extended(15)},
	    {"ArrowUp", "ArrowUp", 0, 0, extended(72)},
	    {"ArrowDown", "ArrowDown", 0, 0, extended(80)},
	    {"ArrowLeft", "ArrowLeft", 0, WEB_CTRL, extended(115)},
	    {"PageDown", "PageDown", 0, 0, extended(81)},
	    {"PageUp", "PageUp", 0, WEB_CTRL, extended(132)},
	    {"Home", "Home", 0, 0, extended(71)},
	    {"End", "End", 0, 0, extended(79)},
	    {"Insert", "Insert", 0, 0, extended(82)},
	    {"Delete", "Delete", 0, WEB_CTRL, extended(147)},
	    // The keypad: with Num Lock off it names the grey keys, on it types.
	    {"Numpad2", "ArrowDown", 0, 0, extended(80)},
	    {"Numpad2", "2", U'2', 0, character('2')},
	    {"F1", "F1", 0, 0, extended(59)},
	    {"F10", "F10", 0, WEB_SHIFT, extended(93)},
	    {"F3", "F3", 0, WEB_CTRL, extended(96)},
	    {"F4", "F4", 0, WEB_ALT, extended(107)},
	    {"F12", "F12", 0, 0, extended(134)},
	    {"F11", "F11", 0, WEB_ALT, extended(139)},
	    {"KeyA", "a", U'a', 0, character('a')},
	    {"KeyA", "A", U'A', WEB_SHIFT, character('A')},
	    {"Slash", "/", U'/', 0, character('/')},
	    {"Space", " ", U' ', 0, character(' ')},
	    // The layout's character, in code page 437.
	    {"Semicolon", "ö", U'ö', 0, character(0x94)},
	    {"KeyE", "€", U'€', WEB_CTRL | WEB_ALT, NONE}, // code page 437 has no euro sign
	    {"Digit2", "²", U'²', 0, character(0xFD)},
	    // Ctrl with a letter: its control code, by the layout's letter.
	    {"KeyA", "a", U'a', WEB_CTRL, character(1)},
	    {"KeyZ", "y", U'y', WEB_CTRL, character(25)},
	    {"KeyQ", "@", U'@', WEB_CTRL | WEB_ALT, character('@')}, // AltGr
	    // Ctrl-Break.
	    {"KeyC", "c", U'c', WEB_CTRL, BREAK},
	    {"Pause", "Cancel", 0, WEB_CTRL, BREAK},
	    {"Pause", "Pause", 0, 0, NONE},
	    // Nothing for the program.
	    {"ShiftLeft", "Shift", 0, WEB_SHIFT, NONE},
	    {"KeyA", "a", U'a', WEB_ALT, NONE},
	    {"KeyV", "v", U'v', WEB_META, NONE},
	    {"ContextMenu", "ContextMenu", 0, 0, NONE},
	    {"Unidentified", "Dead", 0, 0, NONE},
	};
	for (const Case &c : cases)
		EXPECT_EQ(mapWebKey(c.code, c.key, c.character, c.modifiers), c.action)
		    << c.code << " " << c.key << " modifiers " << c.modifiers;
}

} // namespace
} // namespace placard
