// The screen as a monitor shows it: graphics through the palette, text
// cells from the 8 x 16 glyphs, blinking, the ninth column and the cursor.
#include <gtest/gtest.h>

#include "display/screen_image.h"
#include "pc/font.h"
#include "pc/palettes.h"
#include "support/glyphs.h"
#include "support/screens.h"

namespace placard {
namespace {

uint32_t ega(int i)
{
	return rgbOf(egaColors()[i]);
}

Screen textScreen()
{
	Screen s;
	s.palette = startingPalette(16);
	s.cursorStart = 0x20; // hidden unless a test shows it
	return s;
}

TEST(ScreenImage, WidensLevelsExactly)
{
	EXPECT_EQ(widenLevel(0), 0);
	EXPECT_EQ(widenLevel(63), 255);
	EXPECT_EQ(widenLevel(42), 170);
	EXPECT_EQ(widenLevel(21), 85);
	for (int v = 1; v < 64; ++v)
		EXPECT_GT(widenLevel(static_cast<uint8_t>(v)), widenLevel(static_cast<uint8_t>(v - 1)));
	EXPECT_EQ(rgbOf(Rgb6{63, 21, 0}), 0xFF5500u);
}

TEST(ScreenImage, GraphicsGoThroughThePalette)
{
	Screen s = test::graphicsScreen(19, 3, 2, 256);
	s.palette = vgaDefaultPalette();
	s.palette[200] = {63, 0, 1};
	s.pixels = {0, 15, 200, 32, 249, 1};
	ScreenImage image;
	renderScreen(s, image);
	EXPECT_EQ(image.width, 3);
	EXPECT_EQ(image.height, 2);
	EXPECT_EQ(image.pixels,
	          (std::vector<uint32_t>{0x000000, 0xFFFFFF, 0xFF0004, 0x0000FF, 0xFFFFFF, 0x0000AA}));
}

TEST(ScreenImage, TextCellsShowGlyphsInTheirColours)
{
	for (const int width : {8, 9}) {
		SCOPED_TRACE(width);
		Screen s = textScreen();
		s.cell(1, 1) = {'A', 0x1E};   // yellow on blue
		s.cell(2, 1) = {0xC4, 0x4F};  // a horizontal line, white on red
		s.cell(3, 1) = {0xB2, 0x02};  // a dark shade, not line drawing
		s.cell(80, 25) = {'x', 0xF1}; // blinking blue on light grey (bit 7 blinks)
		ScreenImage image;
		TextRenderOptions options;
		options.cellWidth = width;
		renderScreen(s, image, options);
		ASSERT_EQ(image.width, 80 * width);
		ASSERT_EQ(image.height, 400);
		const auto px = [&](int x, int y) {
			return image.pixels[static_cast<size_t>(y * image.width + x)];
		};
		for (int r = 0; r < 16; ++r)
			for (int b = 0; b < 8; ++b)
				ASSERT_EQ(px(b, r), test::glyphBit(16, 'A', r, b) ? ega(14) : ega(1))
				    << r << "," << b;
		if (width == 9) {
			const int lineRow = 7; // the row of the line
			ASSERT_EQ(glyphRows(16, 0xC4)[lineRow] & 1, 1);
			EXPECT_EQ(px(9 + 8, lineRow), ega(15)); // C4h repeats its eighth column
			ASSERT_EQ(glyphRows(16, 0xB2)[lineRow] & 1, 1);
			EXPECT_EQ(px(18 + 8, lineRow), ega(0)); // B2h does not
			EXPECT_EQ(px(8, 7), ega(1));            // 'A' neither
		}
		for (int r = 0; r < 16; ++r)
			for (int b = 0; b < width; ++b)
				ASSERT_EQ(px(width * 79 + b, 24 * 16 + r),
				          (b < 8 && test::glyphBit(16, 'x', r, b)) ? ega(1) : ega(7))
				    << r << "," << b;
		// Elsewhere: blank cells in light grey on black show black.
		EXPECT_EQ(px(width * 40, 200), 0u);
	}
}

TEST(ScreenImage, BlinkingCharactersHideInTheirOffPhase)
{
	Screen s = textScreen();
	s.cell(1, 1) = {0xDB, 0xA4}; // blinking red block on green
	s.cell(2, 1) = {0xDB, 0x24}; // the same, steady
	ScreenImage on, off;
	renderScreen(s, on);
	TextRenderOptions options;
	options.blinkOn = false;
	renderScreen(s, off, options);
	EXPECT_EQ(on.pixels[5], ega(4));
	EXPECT_EQ(off.pixels[5], ega(2));
	EXPECT_EQ(off.pixels[8 + 5], ega(4));
}

TEST(ScreenImage, TheCursorCoversItsScaledScanLines)
{
	const struct {
		uint8_t start, end;
		int first, last; // lines covered, -1 for none
		bool cursorOn;
	} cases[] = {
	    {0x06, 0x07, 12, 15, true},  {0x05, 0x06, 10, 13, true}, {0x00, 0x07, 0, 15, true},
	    {0x00, 0x0D, 0, 15, true},   {0x07, 0x06, -1, -1, true}, {0x26, 0x07, -1, -1, true},
	    {0x06, 0x07, -1, -1, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << int{c.start} << "-" << int{c.end});
		Screen s = textScreen();
		s.cell(3, 2) = {' ', 0x0C}; // light red on black
		s.cursorCol = 3;
		s.cursorRow = 2;
		s.cursorStart = c.start;
		s.cursorEnd = c.end;
		ScreenImage image;
		TextRenderOptions options;
		options.cursorOn = c.cursorOn;
		renderScreen(s, image, options);
		for (int r = 0; r < 16; ++r) {
			const bool covered = r >= c.first && r <= c.last;
			for (int x = 16; x < 24; ++x)
				ASSERT_EQ(image.pixels[static_cast<size_t>((16 + r) * image.width + x)],
				          covered ? ega(12) : 0u)
				    << "line " << r << " x " << x;
		}
	}
}

} // namespace
} // namespace placard
