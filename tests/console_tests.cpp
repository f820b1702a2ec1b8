// The text console's output rules on the 80 x 25 cells: attribute, window,
// cursor, BEL, BS, CR, LF, wrapping and scrolling.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "pc/machine.h"

namespace placard {
namespace {

// Writes text to a Machine's console and checks what arrives in its Screen: cells, cursor, beep
// count and change counter. The display below it does nothing but count beeps, so the second route
// of BEL can be checked too. GoogleTest builds the fixture anew for a test, so no attribute,
// window or cursor carries over from another. Inside a test the steps build on one another: a
// window or attribute set by one call governs later output.
class BeepCountingDisplay final : public Display {
public:
	void poll(const Screen &, InputSink &, const PollInfo &) override {}
	void beep() override { ++beeps; }
	const char *name() const override { return "beeps"; }
	int beeps = 0;
};

// The members are built in the order of their declaration: settings and display come first because
// the Machine takes both, and console refers into the finished machine. Moving machine up would
// hand it objects not yet built.
class ConsoleTest : public ::testing::Test {
protected:
	const Screen &screen() const { return machine.screen(); }
	const TextCell &cell(int col, int row) const { return screen().cell(col, row); }
	std::pair<int, int> cursor() const { return {screen().cursorCol, screen().cursorRow}; }
	// The characters of one row from col, as a string.
	std::string row(int r, int col = 1, int count = TEXT_COLUMNS) const
	{
		std::string s;
		for (int c = col; c < col + count; ++c)
			s += static_cast<char>(cell(c, r).ch);
		return s;
	}

	Settings settings;
	BeepCountingDisplay display;
	Machine machine{settings, display};
	TextConsole &console = machine.console();
};

TEST_F(ConsoleTest, StartsBlankInLightGreyWithTheCursorAtTheTopLeft)
{
	EXPECT_EQ(console.textAttribute(), 0x07);
	EXPECT_EQ(cursor(), (std::pair{1, 1}));
	for (const TextCell &c : screen().cells)
		ASSERT_EQ(c, (TextCell{32, 0x07}));
	EXPECT_TRUE(screen().cursorVisible());
}

TEST_F(ConsoleTest, ControlBytesFollowTheDosRules)
{
	const struct {
		const char *name;
		std::string text;
		std::string row1, row2;
		// The wrap comes with the character that fills column 80, not with the one after it: 79
		// letters leave the cursor at (80, 1), 80 leave it at (1, 2).
		std::pair<int, int> cursor;
	} cases[] = {
	    {"plain", "abc", "abc", "", {4, 1}},
	    {"BEL stays", "a\ab", "ab", "", {3, 1}},
	    {"BS erases nothing", "abc\b\b", "abc", "", {2, 1}},
	    {"BS overwritten", "abc\bX", "abX", "", {4, 1}},
	    {"BS at column 1", "\b\bq", "q", "", {2, 1}},
	    {"CR", "abc\rX", "Xbc", "", {2, 1}},
	    {"LF keeps the column", "ab\ncd", "ab", "  cd", {5, 2}},
	    {"CR LF", "ab\r\ncd", "ab", "cd", {3, 2}},
	    {"TAB and FF are glyphs", "\t\f", "\t\f", "", {3, 1}},
	    {"wrap at column 80", std::string(80, 'x') + "y", std::string(80, 'x'), "y", {2, 2}},
	    {"no wrap before column 80", std::string(79, 'x'), std::string(79, 'x'), "", {80, 1}},
	    {"exactly 80", std::string(80, 'x'), std::string(80, 'x'), "", {1, 2}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Blanks the cells and homes the cursor, so that a case does not see the text of the one
		// before.
		machine.kit().setMode(3);
		console.writeString(c.text);
		EXPECT_EQ(row(1).substr(0, c.row1.size()), c.row1);
		EXPECT_EQ(row(1).find_first_not_of(' ', c.row1.size()), std::string::npos);
		EXPECT_EQ(row(2).substr(0, c.row2.size()), c.row2);
		EXPECT_EQ(row(2).find_first_not_of(' ', c.row2.size()), std::string::npos);
		EXPECT_EQ(cursor(), c.cursor);
	}
}

TEST_F(ConsoleTest, BelBeepsWithoutMovingOrWriting)
{
	console.writeString("\a\a");
	console.writeChar(7);
	EXPECT_EQ(screen().beeps, 3u);
	EXPECT_EQ(display.beeps, 3);
	EXPECT_EQ(cursor(), (std::pair{1, 1}));
	EXPECT_EQ(cell(1, 1), (TextCell{32, 0x07}));
}

TEST_F(ConsoleTest, CharactersTakeTheAttribute)
{
	// The low three bits of the background go to bits 4 to 6 and the low four of the colour to
	// bits 0 to 3; a colour above 15 sets bit 7, the blink. So 4 and 16 give 0x40 + 0x80 = 0xC0,
	// and -1 gives colour 15 without blink.
	const struct {
		int background, colour;
		uint8_t attribute;
	} cases[] = {
	    {0, 7, 0x07},  {1, 14, 0x1E}, {7, 15, 0x7F},  {9, 3, 0x13},  {-1, 0, 0x70},
	    {4, 16, 0xC0}, {2, 31, 0xAF}, {0, 200, 0x88}, {3, -1, 0x3F}, {0, 0x87, 0x87},
	};
	for (const auto &c : cases) {
		console.setTextBackground(c.background);
		console.setTextColor(c.colour);
		EXPECT_EQ(console.textAttribute(), c.attribute) << c.background << " " << c.colour;
	}
	// The background keeps the colour and blink, and the colour the background.
	console.setTextColor(0x8A);
	console.setTextBackground(5);
	EXPECT_EQ(console.textAttribute(), 0xDA);
	console.setTextColor(2);
	EXPECT_EQ(console.textAttribute(), 0x52);
	console.writeString("Hi");
	EXPECT_EQ(cell(1, 1), (TextCell{'H', 0x52}));
	EXPECT_EQ(cell(2, 1), (TextCell{'i', 0x52}));
	EXPECT_EQ(cell(3, 1), (TextCell{32, 0x07}));
}

TEST_F(ConsoleTest, LinefeedOnTheBottomRowScrollsInTheAttribute)
{
	for (int r = 1; r <= 25; ++r) {
		console.writeString(std::string(1, static_cast<char>('A' + r - 1)));
		if (r < 25)
			console.writeString("\r\n");
	}
	console.setTextBackground(1);
	// The ! goes to (2, 25) in 0x17, then the line end scrolls: Y! moves to row 24, A leaves at
	// the top, and the new bottom row is blank in 0x17.
	console.writeLine("!");
	EXPECT_EQ(cursor(), (std::pair{1, 25}));
	EXPECT_EQ(row(1, 1, 1), "B");
	EXPECT_EQ(row(23, 1, 2), "X ");
	EXPECT_EQ(row(24, 1, 2), "Y!");
	EXPECT_EQ(cell(2, 24).attr, 0x17);
	EXPECT_EQ(cell(1, 24).attr, 0x07);
	for (int c = 1; c <= 80; ++c)
		ASSERT_EQ(cell(c, 25), (TextCell{32, 0x17})) << c;
	// A character in the bottom right corner scrolls too.
	console.gotoXY(80, 25);
	console.writeChar('z');
	EXPECT_EQ(cursor(), (std::pair{1, 25}));
	EXPECT_EQ(cell(80, 24).ch, 'z');
	EXPECT_EQ(row(23, 1, 2), "Y!");
}

TEST_F(ConsoleTest, TheWindowBoundsOutputAndScrolling)
{
	// One character short of the 2000 cells, because filling the last one would scroll.
	console.writeString(std::string(80 * 25 - 1, '.'));
	console.setTextWindow(11, 6, 15, 8);
	EXPECT_EQ(cursor(), (std::pair{11, 6}));
	console.setTextBackground(2);
	console.clearWindow();
	EXPECT_EQ(cursor(), (std::pair{11, 6}));
	// abcde fills row 6 and fgh wraps to row 7. Four BS from column 14 stop at the window's left
	// edge, column 11, where X replaces f; LF then keeps column 12.
	console.writeString("abcdefgh\b\b\b\b\rX\n");
	EXPECT_EQ(row(6, 10, 7), ".abcde.");
	EXPECT_EQ(row(7, 10, 7), ".Xgh  .");
	EXPECT_EQ(cursor(), (std::pair{12, 8}));
	// 1234 fills columns 12 to 15 of the last window row, the wrap scrolls the window, and 5678
	// lands on the new row.
	console.writeString("12345678");
	// Scrolled once: only the window moved, the new row blank in the attribute.
	EXPECT_EQ(row(5, 10, 7), ".......");
	EXPECT_EQ(row(6, 10, 7), ".Xgh  .");
	EXPECT_EQ(row(7, 10, 7), ". 1234.");
	EXPECT_EQ(row(8, 10, 7), ".5678 .");
	EXPECT_EQ(row(9, 10, 7), ".......");
	EXPECT_EQ(cell(15, 8), (TextCell{32, 0x27}));
	EXPECT_EQ(cell(16, 8), (TextCell{'.', 0x07}));
	EXPECT_EQ(cursor(), (std::pair{15, 8}));
	// gotoXY counts from the window and ignores what lies outside it.
	console.gotoXY(4, 2);
	EXPECT_EQ(cursor(), (std::pair{14, 7}));
	console.gotoXY(5, 3);
	EXPECT_EQ(cursor(), (std::pair{15, 8}));
	// The window is 5 columns by 3 rows, so column 6 and row 4 are already outside; (80, 25) shows
	// that screen coordinates are not accepted.
	const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {6, 1}, {1, 4}, {-1, -1}, {80, 25}};
	for (const auto &[x, y] : outside) {
		console.gotoXY(x, y);
		EXPECT_EQ(cursor(), (std::pair{15, 8})) << x << "," << y;
	}
	console.gotoXY(1, 1);
	EXPECT_EQ(cursor(), (std::pair{11, 6}));
}

TEST_F(ConsoleTest, AWindowOutsideTheScreenIsIgnored)
{
	console.setTextWindow(3, 3, 10, 10);
	// Puts the cursor off the window's corner: a window that was accepted would move it to its own
	// corner and show up below.
	console.gotoXY(2, 2);
	const std::array<int, 4> bad[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
	                                  {1, 1, 80, 26}, {5, 1, 4, 25},  {1, 5, 80, 4},
	                                  {-3, -3, 2, 2}};
	for (const auto &w : bad) {
		console.setTextWindow(w[0], w[1], w[2], w[3]);
		EXPECT_EQ(cursor(), (std::pair{4, 4})) << w[0] << " " << w[1] << " " << w[2] << " " << w[3];
	}
	console.gotoXY(8, 8);
	EXPECT_EQ(cursor(), (std::pair{10, 10}));
	// A one-cell window.
	console.setTextWindow(80, 25, 80, 25);
	// In a single cell a character wraps and scrolls at once, so both letters are gone, and
	// nothing spills into row 24.
	console.writeString("ab");
	EXPECT_EQ(cell(80, 25).ch, ' ');
	EXPECT_EQ(cell(80, 24).ch, ' ');
	EXPECT_EQ(cursor(), (std::pair{80, 25}));
	// The whole screen again.
	console.setTextWindow(1, 1, 80, 25);
	console.gotoXY(80, 25);
	EXPECT_EQ(cursor(), (std::pair{80, 25}));
}

TEST_F(ConsoleTest, SetModeThreeResetsTheScreenButNotTheAttribute)
{
	console.setTextColor(14);
	console.setTextBackground(1);
	console.setTextWindow(5, 5, 20, 10);
	console.writeString("hello");
	console.setCursorType(0x26, 0x07);
	EXPECT_FALSE(screen().cursorVisible());
	machine.kit().setMode(18);
	console.writeString("unseen"); // the cells take output in any mode
	machine.kit().setMode(3);
	EXPECT_EQ(console.textAttribute(), 0x1E);
	for (const TextCell &c : screen().cells)
		ASSERT_EQ(c, (TextCell{32, 0x07}));
	EXPECT_EQ(cursor(), (std::pair{1, 1}));
	EXPECT_EQ(screen().cursorStart, 0x06);
	EXPECT_EQ(screen().cursorEnd, 0x07);
	EXPECT_TRUE(screen().cursorVisible());
	// Lies outside the window set above, so reaching it shows that the mode set restored the whole
	// screen.
	console.gotoXY(80, 25);
	EXPECT_EQ(cursor(), (std::pair{80, 25}));
}

TEST_F(ConsoleTest, CursorTypeIsRecorded)
{
	const uint64_t before = screen().changes;
	console.setCursorType(0x05, 0x06);
	EXPECT_EQ(screen().cursorStart, 0x05);
	EXPECT_EQ(screen().cursorEnd, 0x06);
	EXPECT_TRUE(screen().cursorVisible());
	EXPECT_GT(screen().changes, before);
	console.setCursorType(0x20, 0x00);
	EXPECT_FALSE(screen().cursorVisible());
}

} // namespace
} // namespace placard
