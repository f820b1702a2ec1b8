// The window's keys as the codes that readKey gives.
#include <gtest/gtest.h>

#if PLACARD_HAVE_SDL

#include "display/sdl/private/key_map.h"

namespace placard {
namespace {

// One key press: the key and the modifiers held with it, and the action expected of mapKeyDown.
// The name appears only in failure messages.
struct KeyCase {
	const char *name;
	SDL_Keycode key;
	uint16_t modifiers;
	KeyAction expected;
};

// A key that gives one plain character code, such as 13 for Enter.
constexpr KeyAction character(uint8_t code)
{
	return {KeyActionKind::Character, code};
}
// A key without a character, known by its extended code, such as 72 for Up.
constexpr KeyAction extended(uint8_t code)
{
	return {KeyActionKind::Extended, code};
}
// The default action, for presses that mapKeyDown leaves alone: printable keys, whose characters
// arrive through mapTextInput, and keys that mean nothing by themselves.
constexpr KeyAction NONE{};
constexpr KeyAction BREAK{KeyActionKind::CtrlBreak, 0};
constexpr KeyAction FULLSCREEN{KeyActionKind::ToggleFullscreen, 0};

// The function keys follow a pattern: F1 to F10 are 59 to 68, and Shift adds 25, Ctrl 35 and Alt
// 45, so Alt+F4 is 62 + 45 = 107. F11 and F12 stand apart at 133 and 134. Ctrl with a letter gives
// its place in the alphabet, Z being 26, except that Ctrl+C breaks. Ctrl together with Alt gives
// nothing, since layouts use that pair to type characters.
const KeyCase KEY_CASES[] = {
    {"Esc", SDLK_ESCAPE, KMOD_NONE, character(27)},
    {"Enter", SDLK_RETURN, KMOD_NONE, character(13)},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, character(13)},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, character(8)},
    {"Tab", SDLK_TAB, KMOD_NONE, character(9)},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, extended(15)},
    {"Up", SDLK_UP, KMOD_NONE, extended(72)},
    {"Down", SDLK_DOWN, KMOD_NONE, extended(80)},
    {"Left", SDLK_LEFT, KMOD_NONE, extended(75)},
    {"Right", SDLK_RIGHT, KMOD_NONE, extended(77)},
    {"Home", SDLK_HOME, KMOD_NONE, extended(71)},
    {"End", SDLK_END, KMOD_NONE, extended(79)},
    {"PgUp", SDLK_PAGEUP, KMOD_NONE, extended(73)},
    {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, extended(81)},
    {"Ins", SDLK_INSERT, KMOD_NONE, extended(82)},
    {"Del", SDLK_DELETE, KMOD_NONE, extended(83)},
    {"Shift+Down scrolls like Down", SDLK_DOWN, KMOD_RSHIFT, extended(80)},
    {"Num Lock does not change the grey keys", SDLK_DOWN, KMOD_NUM, extended(80)},
    {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, extended(115)},
    {"Ctrl+PgUp", SDLK_PAGEUP, KMOD_RCTRL, extended(132)},
    {"Ctrl+Home", SDLK_HOME, KMOD_LCTRL, extended(119)},
    {"F1", SDLK_F1, KMOD_NONE, extended(59)},
    {"F10", SDLK_F10, KMOD_NONE, extended(68)},
    {"F11", SDLK_F11, KMOD_NONE, extended(133)},
    {"F12", SDLK_F12, KMOD_NONE, extended(134)},
    {"Shift+F1", SDLK_F1, KMOD_LSHIFT, extended(84)},
    {"Ctrl+F10", SDLK_F10, KMOD_LCTRL, extended(103)},
    {"Alt+F4", SDLK_F4, KMOD_LALT, extended(107)},
    {"Alt+F12", SDLK_F12, KMOD_LALT, extended(140)},
    {"keypad 8 without Num Lock is Up", SDLK_KP_8, KMOD_NONE, extended(72)},
    {"keypad 3 without Num Lock is PgDn", SDLK_KP_3, KMOD_NONE, extended(81)},
    {"keypad . without Num Lock is Del", SDLK_KP_PERIOD, KMOD_NONE, extended(83)},
    {"keypad 0 without Num Lock is Ins", SDLK_KP_0, KMOD_NONE, extended(82)},
    {"keypad 8 with Num Lock types text", SDLK_KP_8, KMOD_NUM, NONE},
    {"a letter comes as text", SDLK_a, KMOD_NONE, NONE},
    {"a shifted letter comes as text", SDLK_a, KMOD_LSHIFT, NONE},
    {"space comes as text", SDLK_SPACE, KMOD_NONE, NONE},
    {"a modifier alone is nothing", SDLK_LSHIFT, KMOD_LSHIFT, NONE},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, character(1)},
    {"Ctrl+Z", SDLK_z, KMOD_RCTRL, character(26)},
    {"Ctrl+Alt+Q is left to the layout", SDLK_q, KMOD_LCTRL | KMOD_RALT, NONE},
    {"Ctrl+C", SDLK_c, KMOD_LCTRL, BREAK},
    {"Ctrl+Alt+C is left to the layout too", SDLK_c, KMOD_LCTRL | KMOD_RALT, NONE},
    {"Ctrl+Break", SDLK_PAUSE, KMOD_RCTRL, BREAK},
    {"Pause alone", SDLK_PAUSE, KMOD_NONE, NONE},
    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, FULLSCREEN},
    {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, FULLSCREEN},
};

TEST(SdlKeyMap, KeysGiveTheBiosCodes)
{
	// The code is compared for every kind, so actions without one must leave it at the value the
	// constants above have.
	for (const KeyCase &c : KEY_CASES) {
		const KeyAction got = mapKeyDown(c.key, c.modifiers);
		EXPECT_EQ(got.kind, c.expected.kind) << c.name;
		EXPECT_EQ(got.code, c.expected.code) << c.name;
	}
}

TEST(SdlKeyMap, TextBecomesCodePage437)
{
	struct TextCase {
		const char *utf8;
		std::vector<uint8_t> expected;
	};
	// C3h A9h decodes to U+00E9, which code page 437 has at 82h. Characters outside the page and
	// malformed sequences give nothing, and reading goes on after them. The stray byte's literal
	// is split because "\x80b" would be read as one longer escape.
	const TextCase cases[] = {
	    {"a", {'a'}},
	    {"Az 9~", {'A', 'z', ' ', '9', '~'}},
	    {"\xC3\xA9", {0x82}},               // e acute
	    {"\xC3\xBC\xC3\x9F", {0x81, 0xE1}}, // u umlaut, sharp s
	    {"\xE2\x82\xA7", {0x9E}},           // peseta sign
	    {"\xE2\x96\x91", {0xB0}},           // light shade
	    {"\xE2\x94\x80", {0xC4}},           // box drawing horizontal
	    {"\xE2\x82\xAC", {}},               // the euro sign is not in code page 437
	    {"\xF0\x9F\x98\x80x", {'x'}},       // an emoji is dropped, what follows stays
	    {"\xC3", {}},                       // cut short
	    {"\x80"
	     "b",
	     {'b'}},              // stray continuation byte
	    {"\xC0\xAF", {}},     // overlong '/'
	    {"\xED\xA0\x80", {}}, // a surrogate
	    {"\x7F", {}},         // DEL is no character
	    {"", {}},
	};
	for (const TextCase &c : cases)
		EXPECT_EQ(mapTextInput(c.utf8), c.expected) << c.utf8;
	// A null text counts as an empty one.
	EXPECT_TRUE(mapTextInput(nullptr).empty());
}

} // namespace
} // namespace placard

#endif
