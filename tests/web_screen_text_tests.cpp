// The web page's text of the screen: the text screen's rows and the lines
// that the kit's font drew into a graphics screen, in UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "display/text_finder.h"
#include "display/web/private/screen_text.h"

namespace placard {
namespace {

// Sets only the lit bits of each glyph to colour 15 and leaves the other pixels as they were.
// Nothing is clipped, so the line must fit on the screen, and cellHeight, width and pixels must be
// set before the call.
void drawLine(Screen &screen, int x, int top, const std::string &text)
{
	const terminal::GlyphFont font = terminal::kitFont(screen.cellHeight);
	for (size_t i = 0; i < text.size(); ++i)
		for (int r = 0; r < font.cellHeight; ++r)
			for (int b = 0; b < 8; ++b)
				if (font.rows[static_cast<uint8_t>(text[i])][static_cast<size_t>(r)] & (0x80 >> b))
					screen.pixels[static_cast<size_t>((top + r) * screen.width + x +
					                                  static_cast<int>(i) * 8 + b)] = 15;
}

TEST(WebScreenText, TextScreenRowsTrimmedInUnicode)
{
	Screen screen;
	const std::string first = "Thank you \xc9\xcd\xbb";
	for (size_t i = 0; i < first.size(); ++i)
		screen.cell(static_cast<int>(i) + 3, 2).ch = static_cast<uint8_t>(first[i]);
	// Cell numbers start at 1, so a row with text from column 1 gets no leading spaces. The 0
	// between the two letters must read as a space.
	screen.cell(1, 4).ch = 'x';
	screen.cell(2, 4).ch = 0;
	screen.cell(3, 4).ch = 'y';
	ScreenText reader;
	const ShownText shown = reader.read(screen);
	EXPECT_EQ(shown.utf8, "\n  Thank you \u2554\u2550\u2557\n\nx y");
	EXPECT_EQ(shown.linePitch, 0);
}

TEST(WebScreenText, GraphicsLinesAndTheirPitch)
{
	Screen screen;
	screen.kind = ScreenKind::Graphics;
	screen.width = 320;
	screen.height = 200;
	screen.cellHeight = 8;
	screen.pixels.assign(320 * 200, 1);
	drawLine(screen, 16, 20, "First line");
	drawLine(screen, 16, 30, "Second 2");
	drawLine(screen, 16, 40, "Third");
	drawLine(screen, 200, 40, "right");
	drawLine(screen, 8, 180, "Help: Esc");
	ScreenText reader;
	const ShownText shown = reader.read(screen);
	// "Third" starts at 16 and is 5 cells of 8 wide, so it ends at 56; "right" starts at 200, and
	// the 144 pixels between them make 18 spaces.
	EXPECT_EQ(shown.utf8,
	          "First line\nSecond 2\nThird" + std::string(18, ' ') + "right\nHelp: Esc");
	// The tops at 20, 30 and 40 are 10 apart; the lone line at 180 must not change that.
	EXPECT_EQ(shown.linePitch, 10);
}

} // namespace
} // namespace placard
