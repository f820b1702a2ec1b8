// ANSI and text art as the picture: the escape sequences played onto cells
// as ANSI.SYS plays them, and the picture that `placard build` makes of
// them, pixel for pixel the player's own text screen of the same cells.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "display/screen_image.h"
#include "pc/palettes.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "tool/art/ansi_art.h"
#include "tool/image/png_io.h"

namespace fs = std::filesystem;

namespace placard {
namespace {

using ::testing::HasSubstr;

// A SAUCE record of character art: width, iCE colours, letter spacing, font.
std::string sauce(int width, bool ice, int spacing, const std::string &font = "")
{
	std::string s = "SAUCE00" + std::string(121, '\0');
	s.replace(106, font.size(), font);
	s[94] = 1; // character art
	s[95] = 1; // ANSI
	s[96] = static_cast<char>(width & 255);
	s[97] = static_cast<char>(width >> 8);
	s[105] = static_cast<char>((ice ? 1 : 0) | (spacing == 9 ? 4 : spacing == 8 ? 2 : 0));
	return s;
}

// Colours, moves both ways, save and restore, the clamp of CUF at the last
// column, the wrap, a CR LF right after a full row (an empty row, as under
// ANSI.SYS), reverse video and a blinking cell that iCE colours turn into a
// bright background.
const std::string ART = "\x1B[1;33;44mAB"            // (1,1), (2,1): yellow on blue
                        "\x1B[0m\x1B[3C\x1B[31mC"    // three cells skipped: (6,1) red
                        "\x1B[s"                     // saved at (7,1)
                        "\x1B[5;1H\x1B[5;47;30m\xDB" // (1,5): black on blinking white
                        "\x1B[u\x1B[0;32mD"          // back at (7,1): green
                        "\x1B[2B\x1B[2DE"            // down two, left two: (6,3)
                        "\x1B[99CF"                  // forward stops at column 80: (80,3)
                        "G"                          // wraps to (1,4)
                        "\x1B[AH"                    // up one: (2,3)
                        "\x1B[6;1H" +
                        std::string(80, 'x') + // row 6 full
                        "\r\n\x1B[7my"         // row 8: reversed green
                        "\r\n\t\xC4\xC4"       // a tab stop, and line drawing for column 9
                        "\x1B[0m\r\n";

// The cells that ART stands for, as a text screen.
Screen expectedScreen()
{
	Screen s;
	s.cursorStart = 0x20; // no cursor
	const auto put = [&](int col, int row, uint8_t ch, uint8_t attr) {
		s.cell(col, row) = TextCell{ch, attr};
	};
	put(1, 1, 'A', 0x1E);
	put(2, 1, 'B', 0x1E);
	put(6, 1, 'C', 0x04);
	put(1, 5, 0xDB, 0xF0);
	put(7, 1, 'D', 0x02);
	put(6, 3, 'E', 0x02);
	put(80, 3, 'F', 0x02);
	put(1, 4, 'G', 0x02);
	put(2, 3, 'H', 0x02);
	for (int c = 1; c <= 80; ++c)
		put(c, 6, 'x', 0x02);
	put(1, 8, 'y', 0x20);
	put(9, 9, 0xC4, 0x20);
	put(10, 9, 0xC4, 0x20);
	return s;
}

// The player's text screen as colour indices 0 to 15, `rows` rows of it.
std::vector<uint8_t> shownIndices(const Screen &screen, int cellWidth, bool ice, int rows)
{
	TextRenderOptions o;
	o.cellWidth = cellWidth;
	o.cursorOn = false;
	o.brightBackgrounds = ice;
	ScreenImage image;
	renderScreen(screen, image, o);
	std::vector<uint8_t> out;
	for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * rows * 16; ++i) {
		uint8_t index = 0;
		while (index < 16 && rgbOf(egaColors()[index]) != image.pixels[i])
			++index;
		out.push_back(index);
	}
	return out;
}

TEST(ToolArt, EscapesPlayOntoTheCellsAsAnsiSysPutsThem)
{
	const TextArt art = interpretArt(ART, 80);
	ASSERT_EQ(art.rows, 9);
	const Screen want = expectedScreen();
	for (int row = 1; row <= art.rows; ++row)
		for (int col = 1; col <= 80; ++col) {
			const TextCell &got = art.cells[static_cast<std::size_t>(row - 1) * 80 + col - 1];
			EXPECT_EQ(got, want.cell(col, row)) << "column " << col << ", row " << row;
		}
	EXPECT_EQ(art.blinking, 1);
	for (const int cellWidth : {8, 9}) {
		ArtDrawing d;
		d.cellWidth = cellWidth;
		d.iceColors = true;
		const ArtPicture picture = drawArt(art, d);
		EXPECT_EQ(picture.width, 80 * cellWidth);
		EXPECT_EQ(picture.height, 9 * 16);
		EXPECT_EQ(picture.pixels, shownIndices(want, cellWidth, true, 9)) << cellWidth;
	}

	// Erasing, SGR 0 by an empty parameter list, and a grid of 40 columns.
	const TextArt narrow =
	    interpretArt("\x1B[44mabc\x1B[2D\x1B[K\x1B[m" + std::string(45, 'z'), 40);
	ASSERT_EQ(narrow.rows, 2);
	EXPECT_EQ(narrow.cells[0], (TextCell{'a', 0x17}));
	EXPECT_EQ(narrow.cells[1], (TextCell{'z', 0x07}));
	EXPECT_EQ(narrow.cells[39], (TextCell{'z', 0x07}));
	EXPECT_EQ(narrow.cells[40 + 5], (TextCell{'z', 0x07}));
	EXPECT_EQ(narrow.cells[40 + 6], (TextCell{32, 0x07}));

	// The SAUCE record's width, iCE flag and letter spacing.
	const auto record = readSauce("art\x1A" + sauce(132, true, 9));
	ASSERT_TRUE(record.has_value());
	EXPECT_EQ(record->width, 132);
	EXPECT_TRUE(record->iceColors);
	EXPECT_EQ(record->letterSpacing, 9);
	EXPECT_EQ(record->textEnd, 4u);
	EXPECT_FALSE(readSauce("no record").has_value());
}

// What follows a full row of 80: under DOS the cursor has wrapped already,
// so a move, a tab or a save starts from the next row. Only a line end
// differs: ANSI art steps on as ANSI.SYS does, plain text (an NFO, written
// in an editor) ends the full row there. BEL and BS are drawn, as art
// editors draw them.
TEST(ToolArt, AFullRowHasWrappedForWhatFollows)
{
	const std::string full(80, 'A');
	const std::string ansi = "\x1B[0m" + full;
	struct Case {
		std::string text;
		int col, row; // where B lands, from 1
		int rows;
	};
	const Case cases[] = {
	    {ansi + "\x1B[5CB\r\nC", 6, 2, 3},
	    {full + "\x1B[5CB", 6, 2, 2},
	    {ansi + "\x1B[sX\x1B[uB", 1, 2, 2},
	    {ansi + "\tB", 9, 2, 2},
	    {ansi + "\x1B[AB", 1, 1, 1},
	    {ansi + "\x1B[1m\r\nB", 1, 3, 3},
	    {ansi + "\nB", 1, 3, 3},
	    {ansi + "\rB", 1, 2, 2},
	    {full + "\r\nB", 1, 2, 2}, // no escape at all: lines of text
	    {full + "\nB", 1, 2, 2},
	    {full + "\rB", 1, 1, 1},
	    {"\x07\x08"
	     "B",
	     3, 1, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(&c - cases);
		const TextArt art = interpretArt(c.text, 80);
		ASSERT_EQ(art.rows, c.rows);
		const std::size_t at = static_cast<std::size_t>(c.row - 1) * 80 + c.col - 1;
		EXPECT_EQ(art.cells[at].ch, 'B');
		if (c.text.find("\r\nC") != std::string::npos) {
			EXPECT_EQ(art.cells[2 * 80].ch, 'C');
		}
	}
	const TextArt bells = interpretArt(""
	                                   "B",
	                                   80);
	EXPECT_EQ(bells.cells[0].ch, 7);
	EXPECT_EQ(bells.cells[1].ch, 8);
}

#ifdef PLACARD_TOOL_PATH

class ToolArtBuild : public ::testing::Test {
protected:
	void SetUp() override { dir = test::scratchDir("art"); }
	void spit(const std::string &name, const std::string &text) const
	{
		std::ofstream(dir / name, std::ios::binary) << text;
	}
	test::ProcessResult placard(const std::vector<std::string> &args) const
	{
		return test::runProcess(dir, PLACARD_TOOL_PATH, args);
	}
	// The Package's picture, unpacked.
	IndexedImage picture(const std::string &announcement) const
	{
		const std::string parts = announcement + "-parts";
		EXPECT_EQ(placard({"unpack", announcement, parts}).status, 0);
		auto png = readIndexedPng((dir / parts / "picture.png").string());
		EXPECT_TRUE(png.has_value());
		return png.value_or(IndexedImage{});
	}
	fs::path dir;
};

TEST_F(ToolArtBuild, TheArtIsThePlayersTextScreenOfItsCells)
{
	struct Case {
		const char *name;
		std::string sauce;
		std::vector<std::string> options;
		int mode, cellWidth;
		bool ice;
	};
	const Case cases[] = {
	    {"ice.ans", sauce(80, true, 8), {}, 24, 8, true},
	    {"blink.ans", "", {}, 24, 8, false},
	    {"wide.ans", sauce(80, true, 9), {"--mode", "26"}, 26, 9, true},
	    {"art.nfo", "", {"--art", "--mode", "25"}, 25, 8, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		spit(c.name, ART + (c.sauce.empty() ? "" : "\x1A" + c.sauce));
		std::vector<std::string> args = {"build", c.name, "-o", std::string(c.name) + ".pkg",
		                                 "--package-only"};
		args.insert(args.end(), c.options.begin(), c.options.end());
		const test::ProcessResult r = placard(args);
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_THAT(r.out, HasSubstr("mode " + std::to_string(c.mode)));
		EXPECT_EQ(r.err.find("blink") != std::string::npos, !c.ice) << r.err;
		const IndexedImage png = picture(std::string(c.name) + ".pkg");
		ASSERT_EQ(png.width, 80 * c.cellWidth);
		ASSERT_EQ(png.height, 9 * 16);
		// The 16 text colours, exactly, at their attribute numbers.
		ASSERT_GE(png.palette.size(), 16u);
		for (std::size_t i = 0; i < 16; ++i)
			EXPECT_EQ(rgbOf(egaColors()[i]), (uint32_t(png.palette[i][0]) << 16) |
			                                     (uint32_t(png.palette[i][1]) << 8) |
			                                     png.palette[i][2])
			    << i;
		// The Package's rows end as every picture's do: the last pixel
		// takes the colour of the one before it.
		std::vector<uint8_t> want = shownIndices(expectedScreen(), c.cellWidth, c.ice, 9);
		for (std::size_t end = static_cast<std::size_t>(png.width); end <= want.size();
		     end += static_cast<std::size_t>(png.width))
			want[end - 1] = want[end - 2];
		ASSERT_EQ(png.pixels.size(), want.size());
		const auto [got, wanted] =
		    std::mismatch(png.pixels.begin(), png.pixels.end(), want.begin());
		if (got != png.pixels.end()) {
			const auto at = got - png.pixels.begin();
			ADD_FAILURE() << "pixel (" << at % png.width << ", " << at / png.width << ") is colour "
			              << int(*got) << ", the text screen shows " << int(*wanted);
		}
	}
}

// The fonts that the players have are honoured (the EGA's 14 lines, the 50
// lines of the 8-line font); another font is named in a warning, and the
// art drawn in the VGA's.
TEST_F(ToolArtBuild, TheSauceFontIsHonouredOrNamed)
{
	struct Case {
		const char *font;
		int cellHeight;
		bool warned;
	};
	const Case cases[] = {
	    {"IBM VGA", 16, false},
	    {"IBM EGA", 14, false},
	    {"IBM VGA50 437", 8, false},
	    {"Amiga Topaz 1+", 16, true},
	};
	std::string rows;
	for (int row = 1; row <= 30; ++row)
		rows += "\x1B[1;3" + std::to_string(row % 8) + "m\xDB row " + std::to_string(row) + "\r\n";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.font);
		spit("font.ans", rows + "\x1A" + sauce(80, false, 8, c.font));
		const std::string out = "font" + std::to_string(c.cellHeight) + (c.warned ? "w" : "");
		const test::ProcessResult r = placard({"build", "font.ans", "-o", out, "--package-only"});
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err.find("asks for the font \"" + std::string(c.font) +
		                     "\", which placard does not have; the art is drawn in the VGA's "
		                     "8 x 16 font") != std::string::npos,
		          c.warned)
		    << r.err;
		// 25 rows a screen, 50 in the 8-line font: 30 rows are taller than
		// the one and fit the other.
		EXPECT_EQ(r.err.find("taller than the screen") != std::string::npos, c.cellHeight != 8)
		    << r.err;
		const IndexedImage png = picture(out);
		EXPECT_EQ(png.height, (c.cellHeight == 8 ? 30 : 25) * c.cellHeight);
		// The first glyph row of row 2's block is at its cell's top.
		EXPECT_EQ(png.pixels[static_cast<std::size_t>(c.cellHeight) * png.width], 10);
	}
}

// Text art of lines wider than 80 is as wide as its widest line, in the
// smallest mode that shows it; wider than any mode's columns it wraps.
TEST_F(ToolArtBuild, WideTextArtIsAsWideAsItsLines)
{
	struct Case {
		int width;
		int mode, pictureWidth, rows;
	};
	const Case cases[] = {
	    {80, 24, 640, 3}, {100, 26, 800, 3}, {110, 27, 880, 3}, {140, 24, 640, 5}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.width);
		const std::string name = "wide" + std::to_string(c.width) + ".nfo";
		const std::string line(static_cast<std::size_t>(c.width), '\xDB');
		spit(name, line + "\r\n" + line + "\r\n  the group\r\n");
		const test::ProcessResult r =
		    placard({"build", name, "--art", "-o", name + ".pkg", "--package-only"});
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_THAT(r.out, HasSubstr("mode " + std::to_string(c.mode)));
		const IndexedImage png = picture(name + ".pkg");
		EXPECT_EQ(png.width, c.pictureWidth);
		EXPECT_EQ(png.height, c.rows * 16);
		const std::string said =
		    c.width > 128  ? "lines up to 140 characters wide wrap at the art's 80"
		    : c.width > 80 ? "the art is " + std::to_string(c.width) + " columns wide"
		                   : "";
		if (!said.empty()) {
			EXPECT_THAT(r.err, HasSubstr(said));
		}
	}
}

TEST_F(ToolArtBuild, TallArtShowsOneScreenFromTheRowAsked)
{
	std::string tall;
	for (int row = 1; row <= 60; ++row)
		tall += "\x1B[" + std::to_string(30 + row % 8) + "mrow " + std::to_string(row) + "\r\n";
	spit("tall.ans", tall);
	test::ProcessResult r = placard({"build", "tall.ans", "-o", "tall", "--package-only"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.err,
	            HasSubstr("tall.ans: the art is 60 rows high, taller than the screen's 25; the "
	                      "picture shows rows 1 to 25 (--art-top N starts at row N)"))
	    << r.err;
	EXPECT_EQ(picture("tall").height, 400);

	r = placard({"build", "tall.ans", "-o", "end", "--package-only", "--art-top", "50"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.err, HasSubstr("shows rows 50 to 60"));
	const IndexedImage end = picture("end");
	EXPECT_EQ(end.height, 11 * 16);
	// Row 50's "r" in its colour (50 % 8 = 2: green, PC colour 2).
	bool green = false;
	for (int y = 0; y < 16; ++y)
		for (int x = 0; x < 8; ++x)
			green = green || end.pixels[static_cast<std::size_t>(y) * end.width + x] == 2;
	EXPECT_TRUE(green);

	r = placard({"build", "tall.ans", "-o", "beyond", "--art-top", "61"});
	EXPECT_EQ(r.status, 2);
	EXPECT_THAT(r.err, HasSubstr("--art-top 61: tall.ans has rows 1 to 60"));

	// Into another mode with --fit: scaled like any picture, centred.
	r = placard({"build", "tall.ans", "-o", "small", "--package-only", "--mode", "19", "--fit"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.out, HasSubstr("mode 19, picture 320 x 200"));
	// Without it, art larger than the screen is refused.
	r = placard({"build", "tall.ans", "-o", "refused", "--mode", "19"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("larger than mode 19's screen"));
}

#endif

} // namespace
} // namespace placard
