// Finding text drawn in a font in a graphics screen: where the lines are,
// what they say, in which colours, and no text where a picture only looks
// like lines or dots.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "display/text_finder.h"
#include "support/machine_fixture.h"

namespace placard::terminal {
namespace {

// A small 8 x 8 font: a few letters, a full stop, a dash and a vertical
// line (as box drawing has one).
GlyphFont smallFont()
{
	GlyphFont font;
	font.cellHeight = 8;
	const auto set = [&](uint8_t code, std::array<uint8_t, 8> rows) {
		for (size_t r = 0; r < 8; ++r)
			font.rows[code][r] = rows[r];
	};
	set('A', {0x00, 0x18, 0x24, 0x42, 0x7e, 0x42, 0x42, 0x00});
	set('B', {0x00, 0x7c, 0x42, 0x7c, 0x42, 0x42, 0x7c, 0x00});
	set('C', {0x00, 0x3c, 0x42, 0x40, 0x40, 0x42, 0x3c, 0x00});
	set('1', {0x00, 0x08, 0x18, 0x08, 0x08, 0x08, 0x1c, 0x00});
	set('.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x18, 0x00});
	set('-', {0x00, 0x00, 0x00, 0x7e, 0x00, 0x00, 0x00, 0x00});
	set(179, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10});
	return font;
}

struct Canvas {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;

	Canvas(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

	void fill(int x0, int y0, int x1, int y1, uint8_t c)
	{
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				pixels[size_t(y) * size_t(width) + size_t(x)] = c;
	}
	// As the kit draws text: only the set glyph pixels are painted.
	void text(const GlyphFont &font, int x, int top, const std::string &s, uint8_t ink)
	{
		for (size_t i = 0; i < s.size(); ++i)
			for (int r = 0; r < font.cellHeight; ++r)
				for (int b = 0; b < 8; ++b)
					if (font.rows[static_cast<uint8_t>(s[i])][size_t(r)] & (0x80 >> b))
						pixels[size_t(top + r) * size_t(width) + size_t(x + 8 * int(i) + b)] = ink;
	}
};

std::vector<uint8_t> bytes(const std::string &s)
{
	return {s.begin(), s.end()};
}

TEST(TerminalTextFinder, FindsLinesWhereverTheyWereDrawn)
{
	const GlyphFont font = smallFont();
	const TextFinder finder(font);
	// A picture of many colours, a strip of colour 200 with two lines in
	// colour 3, and one line in colour 9 on a band of colour 4.
	Canvas canvas(320, 100, 0);
	std::mt19937 random(1);
	for (uint8_t &p : canvas.pixels)
		p = static_cast<uint8_t>(random() % 256);
	canvas.fill(10, 20, 300, 60, 200);
	canvas.text(font, 13, 23, "AB  C1.", 3);
	canvas.text(font, 13, 31, "CAB", 3);
	canvas.fill(0, 80, 320, 90, 4);
	canvas.text(font, 101, 81, "A-B", 9);

	const std::vector<FoundText> found = finder.find(canvas.pixels, canvas.width, canvas.height);
	const std::vector<FoundText> expected = {
	    {13, 23, bytes("AB  C1."), 3, 200},
	    {13, 31, bytes("CAB"), 3, 200},
	    {101, 81, bytes("A-B"), 9, 4},
	};
	EXPECT_EQ(found, expected);
}

TEST(TerminalTextFinder, ABitmapSeveralCodesShareReadsAsThePrintableOne)
{
	// Codes below and above the printable ASCII drawn as 'A', 'C' and '1'.
	GlyphFont font = smallFont();
	for (const auto &[copy, of] : {std::pair{1, 'A'}, {200, 'A'}, {5, 'C'}, {250, '1'}, {127, '1'}})
		font.rows[static_cast<size_t>(copy)] = font.rows[static_cast<uint8_t>(of)];
	const TextFinder finder(font);
	Canvas canvas(80, 16, 0);
	canvas.text(font, 4, 4, "CA1", 6);

	const std::vector<FoundText> expected = {{4, 4, bytes("CA1"), 6, 0}};
	EXPECT_EQ(finder.find(canvas.pixels, canvas.width, canvas.height), expected);
}

TEST(TerminalTextFinder, InkIsTheColourOfTheGlyph)
{
	// Dark text on light paper and light on dark read the same.
	const GlyphFont font = smallFont();
	const TextFinder finder(font);
	for (const auto &[paper, ink] : {std::pair<uint8_t, uint8_t>{15, 0}, {0, 15}}) {
		Canvas canvas(64, 16, paper);
		canvas.text(font, 4, 4, "BAC", ink);
		const auto found = finder.find(canvas.pixels, canvas.width, canvas.height);
		ASSERT_EQ(found.size(), 1u);
		EXPECT_EQ(found[0].text, bytes("BAC"));
		EXPECT_EQ(found[0].ink, ink);
		EXPECT_EQ(found[0].paper, paper);
	}
}

TEST(TerminalTextFinder, PictureDetailIsNotText)
{
	const GlyphFont font = smallFont();
	const TextFinder finder(font);
	// Vertical lines (the box drawing glyph's shape), dots and dashes in
	// two colours: glyphs, but no letter among them.
	Canvas canvas(200, 60, 1);
	for (int x = 5; x < 200; x += 11)
		canvas.fill(x, 0, x + 1, 60, 2);
	canvas.text(font, 20, 40, "..--..", 2);
	EXPECT_TRUE(finder.find(canvas.pixels, canvas.width, canvas.height).empty());

	// Two-colour noise, as a dithered picture in a 2-colour mode.
	Canvas noise(320, 200, 0);
	std::mt19937 random(2);
	for (uint8_t &p : noise.pixels)
		p = static_cast<uint8_t>(random() % 2);
	EXPECT_TRUE(finder.find(noise.pixels, noise.width, noise.height).empty());
}

TEST(TerminalTextFinder, TextOverAPictureOfManyColoursIsNotMisread)
{
	// A cell with a third colour in it is not a glyph cell: the line
	// breaks there.
	const GlyphFont font = smallFont();
	const TextFinder finder(font);
	Canvas canvas(40, 12, 5);
	canvas.text(font, 0, 2, "ABCA", 6);
	canvas.pixels[size_t(2) * 40 + 17] = 7; // a stray pixel in the C's cell
	const auto found = finder.find(canvas.pixels, canvas.width, canvas.height);
	ASSERT_EQ(found.size(), 2u);
	EXPECT_EQ(found[0].text, bytes("AB"));
	EXPECT_EQ(found[1].x, 24);
	EXPECT_EQ(found[1].text, bytes("A"));
	EXPECT_TRUE(finder.find(canvas.pixels, 7, 12).empty()) << "narrower than a cell";
}

TEST(TerminalTextFinder, FindsWhatTheKitDrawsInEachFont)
{
	// The help line and a document line as the text window draws them: a
	// strip filled, then the text in another colour, in modes with 16-,
	// 14- and 8-pixel text cells.
	const std::string help =
	    "Use \x19 or \x18 or mouse to scroll.  Press [Esc] or right mouse button when done.";
	const std::string line = "Caf\x82 #42: 100% (x+y)/2 = {a}; \x9c"
	                         "3.50, ~_~ \"quoted\" <tag> @home!";
	for (const int mode : {18, 16, 14}) {
		test::MachineFixture fixture;
		GraphicsKit &kit = fixture.kit();
		kit.setMode(mode);
		const Screen &screen = fixture.machine().screen();
		const int cell = screen.cellHeight;
		kit.setColor(7);
		kit.fillRect(0, static_cast<int16_t>(kit.getMaxX()), 0, static_cast<int16_t>(cell + 1));
		kit.setColor(0);
		kit.moveTo(12, static_cast<int16_t>(cell));
		kit.drawText(reinterpret_cast<const uint8_t *>(help.data()), static_cast<int>(help.size()));
		kit.setColor(1);
		kit.fillRect(4, 636, 100, static_cast<int16_t>(100 + cell + 3));
		kit.setColor(15);
		kit.moveTo(9, static_cast<int16_t>(101 + cell));
		kit.drawText(reinterpret_cast<const uint8_t *>(line.data()), static_cast<int>(line.size()));

		const TextFinder finder(kitFont(cell));
		const std::vector<FoundText> found =
		    finder.find(screen.pixels, screen.width, screen.height);
		const std::vector<FoundText> expected = {
		    {12, 1, bytes(help), 0, 7},
		    {9, 102, bytes(line), 15, 1},
		};
		EXPECT_EQ(found, expected) << "mode " << mode;
	}
}

} // namespace
} // namespace placard::terminal
