// The terminal display's drawing: colour mapping, the fitting of a graphics
// screen, the cell frames, and the painter checked against a small model of
// a terminal that interprets what it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "display/terminal/private/cell_frame.h"
#include "display/terminal/private/frame_builder.h"
#include "display/terminal/private/terminal_colors.h"
#include "pc/cp437.h"
#include "support/glyphs.h"
#include "support/screens.h"

namespace placard::terminal {
namespace {

using ::testing::HasSubstr;

// The PC colours as 6-bit DAC levels, widened as a VGA does.
uint32_t egaColor(int i)
{
	static const uint8_t levels[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
	                                      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
	                                      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
	                                      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
	const auto w = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
	return (w(levels[i][0]) << 16) | (w(levels[i][1]) << 8) | w(levels[i][2]);
}

TEST(TerminalColors, PcColoursMapToTheirAnsiColours)
{
	// PC order blue, green, cyan, red...; ANSI red, green, yellow, blue...
	const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
	for (int pc = 0; pc < 16; ++pc) {
		EXPECT_EQ(ansiOfPcColor(pc), expected[pc]) << pc;
		EXPECT_EQ(nearestAnsi16(egaColor(pc)), expected[pc]) << pc;
	}
	// Near colours go to the nearest: a darker brown is still brown, a
	// light grey a shade off is still light grey.
	EXPECT_EQ(nearestAnsi16(0x995000), 3);
	EXPECT_EQ(nearestAnsi16(0xb0b0b0), 7);
	EXPECT_EQ(nearestAnsi16(0x202020), 0);
}

TEST(TerminalColors, The256ColoursFindTheirOwnEntries)
{
	const int levels[6] = {0, 95, 135, 175, 215, 255};
	for (int r = 0; r < 6; ++r)
		for (int g = 0; g < 6; ++g)
			for (int b = 0; b < 6; ++b) {
				const uint32_t rgb = uint32_t(levels[r] << 16 | levels[g] << 8 | levels[b]);
				const int index = 16 + 36 * r + 6 * g + b;
				// Cube greys (r = g = b) may equally be the grey ramp's.
				if (r != g || g != b) {
					EXPECT_EQ(nearestIndexed256(rgb), index) << std::hex << rgb;
				}
			}
	for (int i = 0; i < 24; ++i) {
		const uint32_t v = uint32_t(8 + 10 * i);
		const int found = nearestIndexed256(v << 16 | v << 8 | v);
		EXPECT_TRUE(found == 232 + i || (found >= 16 && found < 232)) << i;
		if (i % 4 == 1) {
			EXPECT_EQ(found, 232 + i) << i; // those far from a cube grey
		}
	}
}

TEST(TerminalColors, SgrParametersAtEachDepth)
{
	const struct {
		ColorDepth depth;
		uint32_t rgb;
		bool background;
		const char *sgr;
	} cases[] = {
	    {ColorDepth::TrueColor, 0xaa5500, false, "38;2;170;85;0"},
	    {ColorDepth::TrueColor, 0x0000aa, true, "48;2;0;0;170"},
	    {ColorDepth::Indexed256, 0xff0000, false, "38;5;196"},
	    {ColorDepth::Indexed256, 0x000000, true, "48;5;16"},
	    {ColorDepth::Ansi16, 0xaa0000, false, "31"},
	    {ColorDepth::Ansi16, 0x5555ff, true, "104"},
	    {ColorDepth::Ansi16, 0xffffff, false, "97"},
	    {ColorDepth::TrueColor, DEFAULT_COLOR, false, "39"},
	    {ColorDepth::Ansi16, DEFAULT_COLOR, true, "49"},
	};
	for (const auto &c : cases) {
		std::string out;
		appendSgrColor(out, c.depth, c.rgb, c.background);
		EXPECT_EQ(out, c.sgr);
	}
}

TEST(TerminalColors, DepthFromTheEnvironment)
{
	EXPECT_EQ(colorDepthFor("truecolor", "xterm"), ColorDepth::TrueColor);
	EXPECT_EQ(colorDepthFor("24bit", nullptr), ColorDepth::TrueColor);
	EXPECT_EQ(colorDepthFor(nullptr, "xterm-direct"), ColorDepth::TrueColor);
	EXPECT_EQ(colorDepthFor(nullptr, "tmux-256color"), ColorDepth::Indexed256);
	EXPECT_EQ(colorDepthFor("yes", "xterm-256color"), ColorDepth::Indexed256);
	EXPECT_EQ(colorDepthFor(nullptr, "screen"), ColorDepth::Ansi16);
	EXPECT_EQ(colorDepthFor(nullptr, nullptr), ColorDepth::Ansi16);
}

TEST(TerminalGeometry, PictureFitsAndKeepsItsProportions)
{
	const struct {
		int cols, rows;
		double aspect;
		PictureArea area;
	} cases[] = {
	    {80, 25, 4.0 / 3, {6, 0, 67, 50}},  // height-bound
	    {80, 60, 4.0 / 3, {0, 15, 80, 60}}, // width-bound: centred from row 15
	    {200, 50, 4.0 / 3, {33, 0, 133, 100}},
	    {100, 30, 4.0 / 3, {10, 0, 80, 60}}, // exactly 4:3 in half cells
	    {80, 25, 1.6, {0, 0, 80, 50}},       // 320 x 200 with square pixels
	};
	for (const auto &c : cases)
		EXPECT_EQ(fitPicture(c.cols, c.rows, c.aspect), c.area) << c.cols << "x" << c.rows;

	for (int cols = 80; cols <= 300; cols += 7)
		for (int rows = 25; rows <= 90; rows += 5) {
			const PictureArea a = fitPicture(cols, rows, 4.0 / 3);
			EXPECT_LE(a.left + a.cols, cols);
			EXPECT_LE(a.top * 2 + a.halfRows, rows * 2);
			EXPECT_TRUE(a.cols == cols || a.halfRows == 2 * rows) << cols << "x" << rows;
			EXPECT_NEAR(double(a.cols) / a.halfRows, 4.0 / 3, 1.0 / a.halfRows + 1e-9);
		}
}

TEST(TerminalGeometry, DestinationCellsSplitTheSourcePixels)
{
	for (const int size : {200, 350, 480, 768, 1024, 1})
		for (const int n : {1, 7, 50, 67, 80, 133, 200, 1500}) {
			int next = 0;
			for (int i = 0; i < n; ++i) {
				const Span s = sourceSpan(i, n, size);
				ASSERT_GE(s.first, 0);
				ASSERT_LE(s.last, size);
				ASSERT_LT(s.first, s.last) << "cell " << i << " of " << n << " over " << size;
				if (n <= size) {
					ASSERT_EQ(s.first, next); // no gap, no overlap
					next = s.last;
				} else {
					ASSERT_GE(s.first, next - 1); // enlarged: each pixel repeats in order
					next = s.first + 1;
				}
			}
			if (n <= size) {
				EXPECT_EQ(next, size);
			}
		}
}

// A model of the terminal: interprets what the painter writes (cursor
// positioning, SGR at 24-bit depth, clearing, cursor visibility, UTF-8).
struct TerminalModel {
	CellFrame screen;
	int col = 0;
	int row = 0;
	uint32_t fg = DEFAULT_COLOR;
	uint32_t bg = DEFAULT_COLOR;
	bool blink = false;
	bool cursorVisible = true;

	explicit TerminalModel(int cols, int rows) { screen.reset(cols, rows); }

	static std::vector<int> params(const std::string &s)
	{
		std::vector<int> out;
		int v = 0;
		bool any = false;
		for (const char c : s) {
			if (c >= '0' && c <= '9') {
				v = v * 10 + (c - '0');
				any = true;
			} else if (c == ';') {
				out.push_back(v);
				v = 0;
				any = false;
			}
		}
		if (any || !out.empty())
			out.push_back(v);
		return out;
	}

	void sgr(const std::vector<int> &p)
	{
		for (size_t i = 0; i < p.size(); ++i) {
			const int v = p[i];
			if (v == 0) {
				fg = bg = DEFAULT_COLOR;
				blink = false;
			} else if (v == 5) {
				blink = true;
			} else if (v == 25) {
				blink = false;
			} else if (v == 39) {
				fg = DEFAULT_COLOR;
			} else if (v == 49) {
				bg = DEFAULT_COLOR;
			} else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
				const uint32_t rgb = uint32_t(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
				(v == 38 ? fg : bg) = rgb;
				i += 4;
			} else {
				ADD_FAILURE() << "unexpected SGR " << v;
			}
		}
	}

	void run(const std::string &out)
	{
		size_t i = 0;
		while (i < out.size()) {
			if (out[i] == '\x1b') {
				ASSERT_LT(i + 1, out.size());
				ASSERT_EQ(out[i + 1], '[');
				size_t j = i + 2;
				while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7e))
					++j;
				ASSERT_LT(j, out.size());
				const std::string body = out.substr(i + 2, j - i - 2);
				const char final = out[j];
				if (final == 'H') {
					const auto p = params(body);
					ASSERT_EQ(p.size(), 2u);
					row = p[0] - 1;
					col = p[1] - 1;
				} else if (final == 'm') {
					sgr(params(body));
				} else if (final == 'J') {
					ASSERT_EQ(body, "2");
					for (TermCell &c : screen.cells)
						c = TermCell{U' ', DEFAULT_COLOR, bg, false};
				} else if (body == "?25" && (final == 'h' || final == 'l')) {
					cursorVisible = final == 'h';
				} else {
					ADD_FAILURE() << "unexpected sequence " << body << final;
				}
				i = j + 1;
				continue;
			}
			// One UTF-8 character at the cursor.
			const auto b = static_cast<uint8_t>(out[i]);
			const size_t n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
			char32_t c = n == 1 ? b : (b & (0x7f >> n));
			for (size_t k = 1; k < n; ++k)
				c = (c << 6) | (static_cast<uint8_t>(out[i + k]) & 0x3f);
			i += n;
			ASSERT_GE(col, 0);
			ASSERT_LT(col, screen.cols) << "written past the right edge";
			ASSERT_LT(row, screen.rows);
			screen.at(col, row) = TermCell{c, fg, bg, blink};
			if (col + 1 < screen.cols)
				++col; // no automatic wrap: the last column stays
		}
	}

	void expectShows(const CellFrame &frame)
	{
		for (int r = 0; r < frame.rows; ++r)
			for (int c = 0; c < frame.cols; ++c) {
				const TermCell &want = frame.at(c, r);
				TermCell got = screen.at(c, r);
				if (want.ch == U' ' && got.ch == U' ')
					got.fg = want.fg; // a blank shows no foreground
				ASSERT_EQ(got, want) << "cell " << c << "," << r;
			}
		EXPECT_EQ(cursorVisible, frame.cursorShown);
		if (frame.cursorShown) {
			EXPECT_EQ(col, frame.cursorCol);
			EXPECT_EQ(row, frame.cursorRow);
		}
	}
};

TEST(TerminalPainter, TerminalEndsUpShowingEachFrame)
{
	std::mt19937 random(8);
	const uint32_t colours[] = {0x000000, 0xaa0000, 0x5555ff, DEFAULT_COLOR};
	const char32_t chars[] = {U' ', U'A', U'\u2580', U'\u263a', U'\u2593'};
	Painter painter(ColorDepth::TrueColor);
	TerminalModel terminal(12, 5);
	CellFrame frame;
	frame.reset(12, 5);
	for (int step = 0; step < 40; ++step) {
		// Change a few cells, sometimes all of them, and the cursor.
		const int changes = step % 10 == 0 ? 60 : static_cast<int>(random() % 5);
		for (int k = 0; k < changes; ++k) {
			TermCell &cell =
			    frame.at(static_cast<int>(random() % 12), static_cast<int>(random() % 5));
			cell = TermCell{chars[random() % 5], colours[random() % 4], colours[random() % 4],
			                random() % 3 == 0};
		}
		frame.cursorShown = random() % 2 == 0;
		frame.cursorCol = static_cast<int>(random() % 12);
		frame.cursorRow = static_cast<int>(random() % 5);
		std::string out;
		painter.paint(frame, out);
		terminal.run(out);
		terminal.expectShows(frame);
		if (HasFatalFailure())
			return;
	}
}

TEST(TerminalPainter, OnlyChangedCellsAreWritten)
{
	Painter painter(ColorDepth::TrueColor);
	CellFrame frame;
	frame.reset(80, 25);
	frame.putText(0, 0, U"Hello");
	std::string first;
	painter.paint(frame, first);
	EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u) << "starts from a cleared screen";
	EXPECT_THAT(first, HasSubstr("Hello"));

	std::string same;
	painter.paint(frame, same);
	EXPECT_EQ(same, "");

	frame.at(40, 12).ch = U'X';
	std::string one;
	painter.paint(frame, one);
	EXPECT_EQ(one, "\x1b[13;41HX");

	painter.invalidate();
	std::string all;
	painter.paint(frame, all);
	EXPECT_EQ(all.rfind("\x1b[0m\x1b[2J", 0), 0u);
	EXPECT_THAT(all, HasSubstr("Hello"));
	EXPECT_THAT(all, HasSubstr("X"));
}

TEST(TerminalFrames, TextScreenShowsAsCellsInItsColours)
{
	Screen screen;
	for (int i = 0; i < 16; ++i) {
		const uint32_t rgb = egaColor(i);
		screen.palette[static_cast<size_t>(i)] =
		    Rgb6{uint8_t((rgb >> 18) & 63), uint8_t((rgb >> 10) & 63), uint8_t((rgb >> 2) & 63)};
	}
	screen.cell(1, 1) = TextCell{'A', 0x1e};    // yellow on blue
	screen.cell(80, 25) = TextCell{0xcd, 0x07}; // double line, light grey
	screen.cell(40, 13) = TextCell{0x01, 0xcf}; // blinking white smiley on red
	screen.cursorCol = 10;
	screen.cursorRow = 5;

	CellFrame frame;
	frame.reset(100, 30); // 10 columns and 2 rows to spare on each side
	buildTextFrame(screen, frame);
	EXPECT_EQ(frame.at(10, 2), (TermCell{U'A', egaColor(14), egaColor(1), false}));
	EXPECT_EQ(frame.at(89, 26), (TermCell{U'\u2550', egaColor(7), egaColor(0), false}));
	EXPECT_EQ(frame.at(49, 14), (TermCell{U'\u263a', egaColor(15), egaColor(4), true}));
	EXPECT_EQ(frame.at(9, 2).ch, U' ');
	EXPECT_EQ(frame.at(9, 2).bg, DEFAULT_COLOR) << "outside the 80 x 25";
	EXPECT_TRUE(frame.cursorShown);
	EXPECT_EQ(frame.cursorCol, 19);
	EXPECT_EQ(frame.cursorRow, 6);

	screen.cursorStart = 0x26; // hidden, as the text page sets it
	buildTextFrame(screen, frame);
	EXPECT_FALSE(frame.cursorShown);
}

TEST(TerminalFrames, GraphicsScreenAsHalfBlocks)
{
	// 320 x 200: the top 100 rows red, then blue; one column of the
	// picture is green.
	Screen screen = test::graphicsScreen(19, 320, 200, 256, 1);
	for (int y = 100; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			screen.pixels[static_cast<size_t>(y * 320 + x)] = 2;
	std::array<uint32_t, 256> palette{};
	palette[1] = 0xff0000;
	palette[2] = 0x0000ff;

	CellFrame frame;
	frame.reset(80, 25);
	const PictureArea area{0, 0, 80, 50};
	buildGraphicsFrame(screen, palette, area, {}, 8, frame);
	EXPECT_EQ(frame.at(5, 0), (TermCell{U' ', DEFAULT_COLOR, 0xff0000, false}));
	EXPECT_EQ(frame.at(5, 24), (TermCell{U' ', DEFAULT_COLOR, 0x0000ff, false}));
	// 50 half rows of 4 pixels: half row 25 is the first blue one, the
	// lower half of row 12.
	EXPECT_EQ(frame.at(5, 12), (TermCell{UPPER_HALF_BLOCK, 0xff0000, 0x0000ff, false}));

	// Three half rows: the last row holds only an upper half.
	buildGraphicsFrame(screen, palette, PictureArea{0, 0, 80, 3}, {}, 8, frame);
	EXPECT_EQ(frame.at(0, 1), (TermCell{UPPER_HALF_BLOCK, 0x0000ff, DEFAULT_COLOR, false}));

	// A cell over red and blue columns gets their mean.
	for (size_t i = 0; i < screen.pixels.size(); ++i)
		screen.pixels[i] = i % 2 == 0 ? 1 : 2;
	buildGraphicsFrame(screen, palette, PictureArea{0, 0, 80, 2}, {}, 8, frame);
	EXPECT_EQ(frame.at(0, 0), (TermCell{U' ', DEFAULT_COLOR, 0x800080, false}));
}

TEST(TerminalFrames, FoundTextIsLaidOverThePicture)
{
	Screen screen = test::graphicsScreen(25, 640, 480, 256);
	std::array<uint32_t, 256> palette{};
	palette[7] = 0xaaaaaa;
	palette[9] = 0x0000aa;
	FoundText help{12, 463, {'U', 's', 'e', ' ', 25}, 7, 9};
	CellFrame frame;
	frame.reset(80, 25);
	const PictureArea area = fitPicture(80, 25, 4.0 / 3);
	buildGraphicsFrame(screen, palette, area, {help}, 16, frame);
	// x 12 of 640 is column 1 of the 67 picture columns, from column 6;
	// the middle of the cell (y 471) is on the last row.
	EXPECT_EQ(frame.at(7, 24), (TermCell{U'U', 0xaaaaaa, 0x0000aa, false}));
	EXPECT_EQ(frame.at(10, 24), (TermCell{U' ', 0xaaaaaa, 0x0000aa, false}));
	EXPECT_EQ(frame.at(11, 24), (TermCell{U'\u2193', 0xaaaaaa, 0x0000aa, false}));
}

// A window of paper 9 with a line of text in ink 7 drawn with the kit's
// font, over a picture of colour 1: the cells round the characters show
// the paper, not the glyphs' pixels averaged in, and no half block is left
// in the window on the lines' rows or the rows beside them.
TEST(TerminalFrames, TextOverThePictureLeavesNoSmudges)
{
	Screen screen = test::graphicsScreen(25, 640, 480, 256, 1);
	for (int y = 200; y < 340; ++y)
		for (int x = 40; x < 600; ++x)
			screen.pixels[static_cast<size_t>(y * 640 + x)] = 9;
	// Five lines 16 pixels apart, which rows of 15 pixels cut across.
	const GlyphFont font = kitFont(16);
	const std::string lines[] = {"GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007",
	                             "Everyone is permitted to copy", "and distribute copies",
	                             "Everyone"};
	for (int l = 0; l < 5; ++l) {
		const auto *text = reinterpret_cast<const uint8_t *>(lines[l].data());
		for (const auto &[x, y] : test::glyphPixels(text, lines[l].size(), 16, 64, 236 + 16 * l))
			screen.pixels[static_cast<size_t>(y * 640 + x)] = 7;
	}
	std::array<uint32_t, 256> palette{};
	palette[1] = 0x208020;
	palette[7] = 0xaaaaaa;
	palette[9] = 0x0000aa;

	const TextFinder finder(font);
	const std::vector<FoundText> texts = finder.find(screen.pixels, 640, 480);
	ASSERT_EQ(texts.size(), 5u);
	CellFrame frame;
	frame.reset(100, 32);
	const PictureArea area = widenForText(fitPicture(100, 32, 4.0 / 3), texts, 640, 100);
	buildGraphicsFrame(screen, palette, area, texts, 16, frame);

	int firstRow = -1;
	int lastRow = -1;
	for (int r = 0; r < frame.rows; ++r)
		for (int c = 0; c < frame.cols; ++c)
			if (frame.at(c, r).ch == U'G' || frame.at(c, r).ch == U'V' ||
			    frame.at(c, r).ch == U'E' || frame.at(c, r).ch == U'a') {
				firstRow = firstRow < 0 ? r : firstRow;
				lastRow = r;
			}
	ASSERT_GE(firstRow, 0);
	// The window's columns, well inside its edges.
	const int first = area.left + 40 * area.cols / 640 + 1;
	const int last = area.left + 600 * area.cols / 640 - 2;
	for (int r = firstRow - 1; r <= lastRow + 1; ++r)
		for (int c = first; c <= last; ++c) {
			const TermCell &cell = frame.at(c, r);
			EXPECT_NE(cell.ch, UPPER_HALF_BLOCK) << "column " << c << ", row " << r;
			EXPECT_EQ(cell.bg, 0x0000aaU) << "column " << c << ", row " << r;
		}
	// The cells at the window's edges, part picture and part paper, look the
	// same on the lines' rows as on a row of the window without text (y 210
	// to 225): the edge stays straight.
	const int leftEdge = area.left + 40 * area.cols / 640;
	const int rightEdge = area.left + 599 * area.cols / 640;
	ASSERT_NE(40 * area.cols % 640, 0) << "the fixture needs a cell across the left edge";
	ASSERT_NE(600 * area.cols % 640, 0) << "the fixture needs a cell across the right edge";
	const int plainRow = area.top + 217 * area.halfRows / 480 / 2;
	ASSERT_LT(plainRow, firstRow);
	for (int r = firstRow; r <= lastRow; ++r)
		for (const int c : {leftEdge, rightEdge})
			EXPECT_EQ(frame.at(c, r), frame.at(c, plainRow)) << "column " << c << ", row " << r;
}

TEST(TerminalFrames, BoxGlyphsGoWhereThePictureHasThem)
{
	// "║ Hi ║" drawn from x 0 to 39 of a 640-pixel screen shown in 40
	// columns (one column for 16 pixels): the glyphs are 8 pixels apart,
	// but each box glyph and the word after one go to their own columns.
	const FoundText text{0, 0, {0xBA, ' ', ' ', 'H', 'i', ' ', ' ', 0xBA}, 7, 0};
	const PictureArea area{10, 0, 40, 60};
	const std::vector<int> cols = characterColumns(text, 10, area, 640);
	EXPECT_EQ(cols.front(), 10);
	EXPECT_EQ(cols[3], 11 + 1); // after a space at least
	EXPECT_EQ(cols[4], cols[3] + 1);
	EXPECT_EQ(cols.back(), cols[4] + 2); // x 60 is column 13: one space kept
	// Plain text keeps its spacing, whatever the scale.
	const FoundText plain{0, 0, {'a', ' ', ' ', 'b'}, 7, 0};
	EXPECT_EQ(characterColumns(plain, 5, area, 640), (std::vector<int>{5, 6, 7, 8}));
	// A picture too narrow for a line gets the columns it needs, as far as
	// the terminal has them.
	const std::vector<FoundText> wide = {FoundText{8, 0, std::vector<uint8_t>(78, 'x'), 7, 0}};
	EXPECT_EQ(widenForText(PictureArea{6, 0, 67, 50}, wide, 640, 80), (PictureArea{0, 0, 79, 50}));
	EXPECT_EQ(widenForText(PictureArea{6, 0, 67, 50}, wide, 640, 70), (PictureArea{0, 0, 70, 50}));
	EXPECT_EQ(widenForText(PictureArea{6, 0, 67, 50}, {}, 640, 80), (PictureArea{6, 0, 67, 50}));
}

// The lines of `texts` on a 640 x 480 screen of `pixels` (none: no window
// to reach over) placed in `area` of a frame of `cols` x `rows`.
std::vector<PlacedText> place(const std::vector<FoundText> &texts, int cellHeight,
                              const PictureArea &area, int cols, int rows,
                              const uint8_t *pixels = nullptr)
{
	const RowLayout layout =
	    layOutRows(texts, cellHeight, pixels, 640, 480, RowArea{area.top, area.halfRows, rows});
	return placeTexts(texts, layout, 640, area, cols);
}

// A layout's half rows go down the screen in order, each showing pixel
// rows of it.
void expectRowsInOrder(const RowLayout &layout, int height, const std::string &what)
{
	ASSERT_FALSE(layout.halfRows.empty()) << what;
	EXPECT_LE(layout.halfRows.back().last, height) << what;
	for (size_t h = 1; h < layout.halfRows.size(); ++h) {
		EXPECT_LT(layout.halfRows[h - 1].first, layout.halfRows[h - 1].last) << what << " " << h;
		EXPECT_GE(layout.halfRows[h].first, layout.halfRows[h - 1].first) << what << " " << h;
	}
}

TEST(TerminalFrames, WindowLinesGoOnRowsAtOneWholePitch)
{
	// Fifteen lines 16 pixels apart from y 211, blank ones at slots 4 and
	// 9, and the help line at the bottom, on a 640 x 480 screen: 16 pixels
	// are 0.8 rows in 24 rows, 1.67 in 50, so scaling the pixel rows would
	// put blank rows between some lines and not others.
	std::vector<FoundText> texts;
	std::vector<int> slots;
	for (int i = 0; i < 15; ++i) {
		if (i == 4 || i == 9)
			continue;
		texts.push_back(FoundText{8, 211 + 16 * i, std::vector<uint8_t>(70, 'a'), 0, 255});
		slots.push_back(i);
	}
	texts.push_back(FoundText{12, 463, std::vector<uint8_t>(76, 'h'), 0, 7});
	struct Case {
		int cols;
		int rows;
		int pitch; // the whole number of rows nearest 16 pixels' share
	};
	for (const Case c : {Case{80, 24, 1}, Case{80, 25, 1}, Case{100, 30, 1}, Case{120, 40, 1},
	                     Case{160, 50, 2}, Case{200, 60, 2}, Case{240, 80, 3}}) {
		const std::string size = std::to_string(c.cols) + "x" + std::to_string(c.rows);
		const PictureArea area = fitPicture(c.cols, c.rows, 4.0 / 3);
		const RowLayout layout =
		    layOutRows(texts, 16, nullptr, 640, 480, RowArea{area.top, area.halfRows, c.rows});
		EXPECT_EQ(layout.pitch, c.pitch) << size;
		expectRowsInOrder(layout, 480, size);
		const std::vector<PlacedText> placed = placeTexts(texts, layout, 640, area, c.cols);
		ASSERT_EQ(placed.size(), texts.size()) << size;
		for (size_t i = 0; i + 1 < slots.size(); ++i)
			EXPECT_EQ(placed[i + 1].row - placed[0].row, c.pitch * (slots[i + 1] - slots[0]))
			    << size << ", line " << i + 1;
		for (const PlacedText &p : placed) {
			EXPECT_GE(p.col, 0) << size;
			EXPECT_LE(p.col + static_cast<int>(texts[p.index].text.size()), c.cols) << size;
			EXPECT_GE(p.row, area.top) << size;
			EXPECT_LT(p.row, area.top + (area.halfRows + 1) / 2) << size;
		}
		EXPECT_GT(placed.back().row, placed[placed.size() - 2].row) << size << ": the help line";
		// A line's slot shows its own pixel rows: the half rows of the row
		// a line is on show the 16 pixel rows under it.
		const PlacedText &line = placed[1];
		const int h = 2 * (line.row - area.top);
		EXPECT_GE(layout.halfRows[static_cast<size_t>(h)].first, texts[1].top) << size;
		EXPECT_LE(layout.halfRows[static_cast<size_t>(h + 1)].last, texts[1].top + 16) << size;
	}

	// Lines side by side share a row and keep their order.
	const PictureArea area = fitPicture(80, 25, 4.0 / 3);
	const std::vector<FoundText> pair = {FoundText{0, 100, {'a', 'b'}, 0, 1},
	                                     FoundText{320, 100, {'c'}, 0, 1}};
	const auto both = place(pair, 16, area, 80, 25);
	ASSERT_EQ(both.size(), 2u);
	EXPECT_EQ(both[0].row, both[1].row);
	EXPECT_GT(both[1].col, both[0].col + 1);

	// More lines than rows: those that fit, in order, on distinct rows.
	std::vector<FoundText> many;
	for (int i = 0; i < 40; ++i)
		many.push_back(FoundText{0, 12 * i, {'x'}, 0, 1});
	const auto some = place(many, 8, area, 80, 25);
	ASSERT_EQ(some.size(), 25u);
	for (size_t i = 1; i < some.size(); ++i)
		EXPECT_EQ(some[i].row, some[i - 1].row + 1);
}

TEST(TerminalFrames, AtAPitchOfTwoRowsAFrameInTextStaysClosed)
{
	// "║ Hi ║" and a line below it in a window of paper 9: at two rows a
	// line, the row under "║ Hi ║" carries on its vertical lines, and
	// nothing else.
	Screen screen = test::graphicsScreen(25, 640, 480, 256, 1);
	for (int y = 190; y < 240; ++y)
		for (int x = 40; x < 600; ++x)
			screen.pixels[static_cast<size_t>(y * 640 + x)] = 9;
	const std::vector<FoundText> texts = {
	    FoundText{64, 200, {0xBA, ' ', 'H', 'i', ' ', 0xBA}, 7, 9},
	    FoundText{64, 216, {'a', 'b', 'c'}, 7, 9}};
	std::array<uint32_t, 256> palette{};
	for (const auto &[cols, rows, pitch] : {std::tuple{160, 50, 2}, std::tuple{80, 24, 1}}) {
		CellFrame frame;
		frame.reset(cols, rows);
		const PictureArea area = fitPicture(cols, rows, 4.0 / 3);
		const RowLayout layout = buildGraphicsFrame(screen, palette, area, texts, 16, frame);
		ASSERT_EQ(layout.pitch, pitch);
		const int row = layout.textRows[0];
		ASSERT_EQ(layout.textRows[1], row + pitch);
		std::u32string below;
		for (int col = 0; col < cols; ++col)
			if (frame.at(col, row + 1).ch != U' ' && frame.at(col, row + 1).ch != UPPER_HALF_BLOCK)
				below += frame.at(col, row + 1).ch;
		EXPECT_EQ(below, pitch == 2 ? U"\u2551\u2551" : U"abc") << cols << "x" << rows;
	}
}

TEST(TerminalFrames, ScrollingTheWindowLeavesThePictureWhereItWas)
{
	// A window of paper 9 from y 100 to 424 (twenty slots of 16 from y
	// 102, and a margin) in a picture of colour 1. Its lines start at the window's top,
	// or a slot or three lower as the document scrolls past blank lines:
	// the run reaches over the blank slots to the window's edges, so the
	// picture round the window stays on the same rows.
	Screen screen = test::graphicsScreen(25, 640, 480, 256, 1);
	for (int y = 100; y < 424; ++y)
		for (int x = 20; x < 620; ++x)
			screen.pixels[static_cast<size_t>(y * 640 + x)] = 9;
	const auto window = [](int firstSlot) {
		std::vector<FoundText> texts;
		for (int slot = firstSlot; slot < 20; slot += 2)
			texts.push_back(FoundText{28, 102 + 16 * slot, {'a', 'b', 'c'}, 7, 9});
		return texts;
	};
	for (const auto &[cols, rows] : {std::pair{80, 24}, std::pair{160, 50}}) {
		const PictureArea area = fitPicture(cols, rows, 4.0 / 3);
		const RowArea rowArea{area.top, area.halfRows, rows};
		const RowLayout top = layOutRows(window(0), 16, screen.pixels.data(), 640, 480, rowArea);
		expectRowsInOrder(top, 480, "window");
		for (const int first : {1, 3}) {
			const RowLayout lower =
			    layOutRows(window(first), 16, screen.pixels.data(), 640, 480, rowArea);
			EXPECT_EQ(lower.halfRows, top.halfRows)
			    << cols << "x" << rows << ", from slot " << first;
			EXPECT_EQ(lower.textRows.front(), top.textRows.front() + first * top.pitch)
			    << cols << "x" << rows;
		}
	}
}

TEST(TerminalFrames, TextScreenIn24RowsLeavesOutABlankRow)
{
	const auto write = [](Screen &screen, int row, const std::string &text, uint8_t attr = 0x1e) {
		for (int col = 1; col <= TEXT_COLUMNS; ++col)
			screen.cell(col, row) = TextCell{
			    col <= static_cast<int>(text.size()) ? uint8_t(text[col - 1]) : uint8_t(' '), attr};
	};
	Screen screen;
	for (int row = 1; row <= TEXT_ROWS; ++row)
		write(screen, row, "row " + std::to_string(row));
	write(screen, 3, "");  // blank
	write(screen, 20, ""); // blank: the one nearest the bottom
	screen.cursorCol = 5;
	screen.cursorRow = 25;
	screen.cursorStart = 6;
	const auto rowText = [](const CellFrame &frame, int row) {
		std::string text;
		for (int col = 0; col < 8; ++col)
			text += static_cast<char>(frame.at(col, row).ch);
		return text;
	};

	CellFrame frame;
	frame.reset(80, 24);
	EXPECT_TRUE(buildTextFrame(screen, frame));
	EXPECT_EQ(rowText(frame, 18), "row 19  ");
	EXPECT_EQ(rowText(frame, 19), "row 21  ");
	EXPECT_EQ(rowText(frame, 23), "row 25  ");
	EXPECT_EQ(rowText(frame, 2), "        ");
	ASSERT_TRUE(frame.cursorShown);
	EXPECT_EQ(frame.cursorRow, 23);

	// Spaces on two backgrounds are not blank; with no blank row, rows 1-24.
	write(screen, 20, "");
	screen.cell(40, 20).attr = 0x4e;
	write(screen, 3, "row 3");
	EXPECT_FALSE(buildTextFrame(screen, frame));
	EXPECT_EQ(rowText(frame, 0), "row 1   ");
	EXPECT_EQ(rowText(frame, 23), "row 24  ");
	EXPECT_FALSE(frame.cursorShown) << "the cursor's row is not shown";

	// 25 rows: all of them, as they are.
	frame.reset(80, 25);
	EXPECT_TRUE(buildTextFrame(screen, frame));
	EXPECT_EQ(rowText(frame, 24), "row 25  ");
}

TEST(TerminalFrames, TooSmallMessageNamesBothSizes)
{
	CellFrame frame;
	buildTooSmallFrame(60, 20, 80, 25, frame);
	std::string text;
	for (const TermCell &c : frame.cells)
		text += c.ch < 128 ? static_cast<char>(c.ch) : '?';
	std::string words;
	for (size_t i = 0; i < text.size(); ++i)
		if (text[i] != ' ' || (!words.empty() && words.back() != ' '))
			words += text[i];
	EXPECT_THAT(words, HasSubstr("60 x 20"));
	EXPECT_THAT(words, HasSubstr("at least 80 x 25"));
	EXPECT_THAT(words, HasSubstr("larger"));
	EXPECT_THAT(words, HasSubstr("Esc or q"));
}

} // namespace
} // namespace placard::terminal
