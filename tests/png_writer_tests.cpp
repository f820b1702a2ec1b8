// The snapshots' PNG files, read back with libpng: every pixel shows
// exactly the colour that renderScreen gives, graphics modes as an indexed
// picture with the palette, text mode as RGB.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "display/headless/private/png_writer.h"
#include "display/screen_image.h"
#include "pc/palettes.h"
#include "support/screens.h"

namespace placard {
namespace {

// What libpng made of one file. ok turns true only after the whole picture is read; until then
// message holds libpng's reason and pixels stays empty, even if the size is already filled in.
struct DecodedPng {
	bool ok = false;
	std::string message;
	bool indexed = false;
	int paletteEntries = 0;
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels; // 0x00RRGGBB
};

DecodedPng decode(const std::string &file)
{
	DecodedPng out;
	png_image image;
	// libpng's simplified reader wants the structure zeroed and its version set before the first
	// call, or it refuses the image.
	std::memset(&image, 0, sizeof image);
	image.version = PNG_IMAGE_VERSION;
	if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
		out.message = image.message;
		return out;
	}
	// The file's own format must be noted here, because the request for RGB below overwrites the
	// field and the colour map flag with it.
	out.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
	out.paletteEntries = static_cast<int>(image.colormap_entries);
	out.width = static_cast<int>(image.width);
	out.height = static_cast<int>(image.height);
	// With RGB asked for, libpng looks the palette up itself, so indexed and RGB files come out in
	// the same form, three bytes a pixel.
	image.format = PNG_FORMAT_RGB;
	std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
	if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
		out.message = image.message;
		png_image_free(&image);
		return out;
	}
	// Bytes 12h, 34h, 56h become 0x123456, the top byte zero as in a ScreenImage's pixels.
	for (size_t i = 0; i + 2 < rgb.size(); i += 3)
		out.pixels.push_back(static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
	out.ok = true;
	return out;
}

// The standard fixes mt19937's sequence and the remainders are taken directly, so a seed gives the
// same picture on every platform. Only 256-colour screens get a random palette; the others keep
// the starting one.
Screen randomScreen(int mode, int width, int height, int colors, uint32_t seed)
{
	Screen s = test::graphicsScreen(mode, width, height, colors);
	s.palette = startingPalette(colors);
	std::mt19937 random(seed);
	if (colors == 256) {
		for (Rgb6 &c : s.palette)
			c = Rgb6{static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
			         static_cast<uint8_t>(random() % 64)};
	}
	for (uint8_t &p : s.pixels)
		p = static_cast<uint8_t>(random() % static_cast<uint32_t>(colors));
	return s;
}

// Compares the file's pixels with renderScreen's. An ASSERT leaves only this helper, not the test
// that called it; the size checks come first because the loop indexes both pictures by one index.
void expectSameColours(const Screen &screen, bool indexed)
{
	ScreenImage expected;
	renderScreen(screen, expected);
	const DecodedPng png = decode(encodeScreenPng(screen));
	ASSERT_TRUE(png.ok) << png.message;
	EXPECT_EQ(png.indexed, indexed);
	ASSERT_EQ(png.width, expected.width);
	ASSERT_EQ(png.height, expected.height);
	ASSERT_EQ(png.pixels.size(), expected.pixels.size());
	// Counted rather than expected one by one, so a wrong picture gives one failure and not one
	// for each of up to 786432 pixels.
	size_t differing = 0;
	for (size_t i = 0; i < png.pixels.size(); ++i)
		differing += png.pixels[i] != expected.pixels[i] ? 1 : 0;
	EXPECT_EQ(differing, 0u);
}

TEST(PngWriter, GraphicsModesAreIndexedWithTheirExactColours)
{
	struct Case {
		int mode, width, height, colors;
	};
	const Case cases[] = {
	    {25, 640, 480, 256}, {27, 1024, 768, 256}, {21, 320, 400, 256}, {18, 640, 480, 16},
	    {16, 640, 350, 16},  {4, 320, 200, 4},     {6, 640, 200, 2},
	};
	uint32_t seed = 1;
	for (const Case &c : cases) {
		SCOPED_TRACE("mode " + std::to_string(c.mode));
		expectSameColours(randomScreen(c.mode, c.width, c.height, c.colors, seed++), true);
	}
}

TEST(PngWriter, PaletteReachesTheHighestPixelValueOnly)
{
	Screen s = randomScreen(19, 320, 200, 256, 7);
	// All values drop to 0 to 39, then a single pixel of 99 sets the maximum: the palette must
	// have entries 0 to 99, which is 100, and not the screen's 256.
	for (uint8_t &p : s.pixels)
		p = static_cast<uint8_t>(p % 40);
	s.pixels[12345] = 99;
	const DecodedPng png = decode(encodeScreenPng(s));
	ASSERT_TRUE(png.ok) << png.message;
	EXPECT_EQ(png.paletteEntries, 100);
	expectSameColours(s, true);
}

TEST(PngWriter, MissingPixelsShowColourZero)
{
	Screen s = randomScreen(13, 320, 200, 16, 3);
	// Colour 0 is made other than black, so that black in place of the missing pixels would not
	// pass for it.
	s.palette[0] = Rgb6{10, 20, 30};
	// 1000 of the 64000 pixels remain; the other 63000 must be filled in.
	s.pixels.resize(1000);
	expectSameColours(s, true);
}

TEST(PngWriter, TextModeIsRgbWithBlinkCursorAndLineDrawing)
{
	Screen s;
	s.palette = startingPalette(16);
	const char *text = "Required video mode \xC4\xC5\xB3 not supported";
	// The 37 characters stand in columns 3 to 39 with attributes 1Eh to 42h, so the colours vary
	// while bit 7, the blinking, stays clear. The cast keeps codes such as C4h right where char is
	// signed.
	for (int i = 0; text[i] != '\0'; ++i)
		s.cell(3 + i, 2) = TextCell{static_cast<uint8_t>(text[i]), static_cast<uint8_t>(0x1E + i)};
	s.cell(10, 5) = TextCell{'B', 0x9C}; // blinking
	s.cursorCol = 4;
	s.cursorRow = 7;
	s.cursorStart = 0x06;
	s.cursorEnd = 0x07;
	expectSameColours(s, false);
}

// The writer's matches: runs of every length around the longest match
// (258), rows that repeat the row above, a picture of one colour, and
// runs and repeated rows in text mode's RGB, each read back pixel for
// pixel.
TEST(PngWriter, RunsAndRepeatedRowsRoundTrip)
{
	struct Case {
		const char *name;
		int mode, width, height, colors;
		uint8_t (*pixel)(int x, int y);
	};
	// In the second case row y has runs of 1 + y % 300 pixels, so row 257 has runs of exactly 258
	// and row 258 of 259. The third repeats each row five times before its pattern shifts.
	const Case cases[] = {
	    {"one colour", 27, 1024, 768, 256, [](int, int) -> uint8_t { return 7; }},
	    {"runs of 1 to 300", 25, 640, 480, 256,
	     [](int x, int y) -> uint8_t { return static_cast<uint8_t>((x / (1 + (y % 300))) % 3); }},
	    {"a row pattern repeated", 18, 640, 480, 16,
	     [](int x, int y) -> uint8_t { return static_cast<uint8_t>((x * 7 + (y / 5) * 3) % 16); }},
	    {"two colours dithered", 6, 640, 200, 2,
	     [](int x, int y) -> uint8_t { return static_cast<uint8_t>((x + y) % 2); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Only the palette of the random screen counts here; the loops replace every pixel.
		Screen s = randomScreen(c.mode, c.width, c.height, c.colors, 11);
		for (int y = 0; y < c.height; ++y)
			for (int x = 0; x < c.width; ++x)
				s.pixels[static_cast<size_t>(y * c.width + x)] = c.pixel(x, y);
		const std::string png = encodeScreenPng(s);
		expectSameColours(s, true);
		if (std::string_view(c.name) == "one colour") {
			EXPECT_LT(png.size(), 10000u) << "a flat picture compresses";
		}
	}

	Screen text;
	text.palette = startingPalette(16);
	// Columns 1 to 39 are blank and 40 to 80 solid blocks, in all 25 rows alike, which gives long
	// runs of both colours.
	for (int row = 1; row <= 25; ++row)
		for (int col = 1; col <= 80; ++col)
			text.cell(col, row) = TextCell{static_cast<uint8_t>(col < 40 ? ' ' : '\xDB'), 0x1F};
	expectSameColours(text, false);
}

TEST(PngWriter, RefusesWhatItCannotWrite)
{
	const std::vector<uint8_t> four = {0, 1, 2, 3};
	const std::vector<uint32_t> palette = {0, 0xFFFFFF};
	EXPECT_TRUE(encodeIndexedPng(2, 2, four, palette).empty()); // index 3 beyond the palette
	EXPECT_TRUE(encodeIndexedPng(0, 2, four, palette).empty());
	// 3 x 2 needs six pixels and four are given.
	EXPECT_TRUE(encodeIndexedPng(3, 2, four, palette).empty()); // too few pixels
	EXPECT_TRUE(encodeRgbPng(-1, 1, std::vector<uint32_t>(4)).empty());
	Screen empty;
	empty.kind = ScreenKind::Graphics;
	empty.width = 0;
	EXPECT_TRUE(encodeScreenPng(empty).empty());
}

} // namespace
} // namespace placard
