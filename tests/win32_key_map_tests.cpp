// The Windows window's keys and characters as the codes that readKey gives.
#include <gtest/gtest.h>

#include <vector>

#include "display/win32/private/key_map.h"

namespace placard {
namespace {

// The code is the byte itself, a control code or a code page 437 character: Esc expects 27 and
// Ctrl+A expects 1.
constexpr KeyAction character(uint8_t code)
{
	return {KeyActionKind::Character, code};
}
// The code here is a key number, not a character. The kind keeps the two apart: extended(72) is
// the Up key, while character(72) would be the letter H.
constexpr KeyAction extended(uint8_t code)
{
	return {KeyActionKind::Extended, code};
}
// Expected where a key press alone yields no code, either because the key means nothing here or
// because its text comes as WM_CHAR.
constexpr KeyAction NONE{};
constexpr KeyModifiers PLAIN{};
// The flags are positional: Shift, Ctrl, Alt. Swapping two of them would still compile, as all are
// bool.
constexpr KeyModifiers SHIFT{true, false, false};
constexpr KeyModifiers CTRL{false, true, false};
constexpr KeyModifiers ALT{false, false, true};
// Windows reports AltGr as Ctrl and Alt held together. The map must therefore test for both before
// it treats Ctrl with a letter as a control code: C with CTRL is Ctrl-Break, C with ALT_GR is
// NONE.
constexpr KeyModifiers ALT_GR{false, true, true};

struct KeyCase {
	// Printed only when the case fails.
	const char *name;
	uint16_t key;
	KeyModifiers modifiers;
	KeyAction expected;
};

// The numbers are Windows' virtual-key codes as WinUser.h has them, written
// out so that a wrong constant in the map shows here.
const KeyCase KEY_CASES[] = {
    {"Esc", 0x1B, PLAIN, character(27)},
    {"Enter (and keypad Enter)", 0x0D, PLAIN, character(13)},
    {"Backspace", 0x08, PLAIN, character(8)},
    {"Tab", 0x09, PLAIN, character(9)},
    {"Shift+Tab", 0x09, SHIFT, extended(15)},
    {"Up (and keypad 8 without Num Lock)", 0x26, PLAIN, extended(72)},
    {"Down", 0x28, PLAIN, extended(80)},
    {"Left", 0x25, PLAIN, extended(75)},
    {"Right", 0x27, PLAIN, extended(77)},
    {"Home", 0x24, PLAIN, extended(71)},
    {"End", 0x23, PLAIN, extended(79)},
    {"PgUp", 0x21, PLAIN, extended(73)},
    {"PgDn", 0x22, PLAIN, extended(81)},
    {"Ins", 0x2D, PLAIN, extended(82)},
    {"Del", 0x2E, PLAIN, extended(83)},
    {"Shift+Down scrolls like Down", 0x28, SHIFT, extended(80)},
    {"Ctrl+Left", 0x25, CTRL, extended(115)},
    {"Ctrl+PgUp", 0x21, CTRL, extended(132)},
    {"Ctrl+End", 0x23, CTRL, extended(117)},
    {"F1", 0x70, PLAIN, extended(59)},
    {"F10", 0x79, PLAIN, extended(68)},
    {"F11", 0x7A, PLAIN, extended(133)},
    {"F12", 0x7B, PLAIN, extended(134)},
    {"Shift+F1", 0x70, SHIFT, extended(84)},
    {"Ctrl+F10", 0x79, CTRL, extended(103)},
    {"Alt+F1", 0x70, ALT, extended(104)},
    {"Alt+F12", 0x7B, ALT, extended(140)},
    {"Alt+F4 closes the window", 0x73, ALT, {KeyActionKind::Close, 0}},
    {"Alt+Enter", 0x0D, ALT, {KeyActionKind::ToggleFullscreen, 0}},
    {"Ctrl+Break", 0x03, CTRL, {KeyActionKind::CtrlBreak, 0}},
    {"Ctrl+Pause", 0x13, CTRL, {KeyActionKind::CtrlBreak, 0}},
    {"Ctrl+C", 0x43, CTRL, {KeyActionKind::CtrlBreak, 0}},
    {"Ctrl+A types 1", 0x41, CTRL, character(1)},
    {"Ctrl+Z types 26", 0x5A, CTRL, character(26)},
    {"AltGr+Q is a character of the layout", 0x51, ALT_GR, NONE},
    {"AltGr+C too, no Ctrl-Break", 0x43, ALT_GR, NONE},
    {"a letter comes as WM_CHAR", 0x41, PLAIN, NONE},
    {"keypad 8 with Num Lock comes as WM_CHAR", 0x68, PLAIN, NONE},
    {"Pause alone", 0x13, PLAIN, NONE},
    {"Shift alone", 0x10, SHIFT, NONE},
};

TEST(Win32KeyMap, KeysGiveTheirPcCodes)
{
	// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row.
	for (const KeyCase &c : KEY_CASES)
		EXPECT_EQ(mapVirtualKey(c.key, c.modifiers), c.expected) << c.name;
}

// Feeds all units to one decoder, because the halves of a surrogate pair arrive in separate calls.
// Each call of decode starts with a new decoder, so no half carries over into the next case.
std::vector<uint8_t> decode(const std::vector<uint16_t> &units)
{
	CharacterDecoder decoder;
	std::vector<uint8_t> codes;
	// One unit can give no code at all, so the result may be shorter than the input: {0xD83D,
	// 0xDE00, 'y'} gives just {'y'}.
	for (const uint16_t unit : units)
		for (const uint8_t code : decoder.take(unit))
			codes.push_back(code);
	return codes;
}

TEST(Win32KeyMap, CharactersBecomeCodePage437)
{
	struct Case {
		const char *name;
		// UTF-16 code units in order of arrival, not whole characters.
		std::vector<uint16_t> units;
		// Empty when nothing may come out. Enter, for example, already gives 13 in KEY_CASES, so
		// the decoder must drop its 13.
		std::vector<uint8_t> codes;
	};
	const Case cases[] = {
	    {"ASCII", {u'a', u'Z', u' ', u'~'}, {'a', 'Z', ' ', '~'}},
	    {"accented letters and signs", {u'é', u'Ü', u'£', u'½'}, {0x82, 0x9A, 0x9C, 0xAB}},
	    {"box drawing", {u'┌', u'█'}, {0xDA, 0xDB}},
	    {"control characters come from the keys", {13, 27, 8, 9, 3, 127}, {}},
	    {"a character code page 437 lacks", {u'€', u'x'}, {'x'}},
	    // U+1F600 as a pair of halves: no code page 437 character, nothing
	    // else swallowed.
	    {"a pair of halves", {0xD83D, 0xDE00, u'y'}, {'y'}},
	    {"a second half alone", {0xDE00, u'y'}, {'y'}},
	    {"a first half followed by a character", {0xD83D, u'y'}, {'y'}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(decode(c.units), c.codes) << c.name;
}

} // namespace
} // namespace placard
