// The software graphics kit: modes, clipping, lines, rectangles, text, the
// colour and the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "pc/font.h"
#include "pc/machine.h"
#include "pc/palettes.h"
#include "pc/soft_kit.h"
#include "support/fakes.h"
#include "support/glyphs.h"

namespace placard {
namespace {

using test::QuietDisplay;

using Pixels = std::set<std::pair<int, int>>;

class KitTest : public ::testing::Test {
protected:
	explicit KitTest(Adapter adapter = Adapter::Svga) { settings.adapter = adapter; }

	// Pixels are stored row by row, so (x, y) is at y * width + x. Nothing checks the range:
	// callers need a graphics mode, because text mode has no pixels, and coordinates inside the
	// screen.
	uint8_t at(int x, int y) const
	{
		return screen().pixels[static_cast<size_t>(y * screen().width + x)];
	}
	const Screen &screen() const { return machine.screen(); }
	// The pixels that are not colour 0.
	Pixels drawn() const
	{
		// A pixel painted in colour 0 cannot be told from an untouched one, so tests that use this
		// set draw in another colour. As a set it also hides the order in which pixels were
		// painted and whether one was painted twice.
		Pixels set;
		for (int y = 0; y < screen().height; ++y)
			for (int x = 0; x < screen().width; ++x)
				if (at(x, y) != 0)
					set.insert({x, y});
		return set;
	}
	// Setting the mode clears the screen, so the result holds this line alone even when called
	// again and again. It also resets the colour, which is why setColor has to come after it.
	Pixels line(int mode, int x0, int y0, int x1, int y1)
	{
		kit.setMode(mode);
		kit.setColor(1);
		kit.moveTo(static_cast<int16_t>(x0), static_cast<int16_t>(y0));
		kit.drawTo(static_cast<int16_t>(x1), static_cast<int16_t>(y1));
		return drawn();
	}

	// Declaration order matters: the machine is built from the settings and the display, and kit
	// refers to the machine's own kit, so each must stand after what it uses.
	Settings settings;
	QuietDisplay display;
	Machine machine{settings, display};
	GraphicsKit &kit = machine.kit();
};

TEST_F(KitTest, ModesHaveTheirSizesColoursCellsAndPalettes)
{
	const struct {
		int mode, width, height, colours, cell;
	} modes[] = {
	    {4, 320, 200, 4, 8},     {5, 320, 200, 4, 8},      {6, 640, 200, 2, 8},
	    {13, 320, 200, 16, 8},   {14, 640, 200, 16, 8},    {16, 640, 350, 16, 14},
	    {17, 640, 480, 2, 16},   {18, 640, 480, 16, 16},   {19, 320, 200, 256, 8},
	    {20, 320, 200, 256, 8},  {21, 320, 400, 256, 8},   {22, 320, 240, 256, 8},
	    {23, 320, 480, 256, 8},  {24, 640, 400, 256, 16},  {25, 640, 480, 256, 16},
	    {26, 800, 600, 256, 16}, {27, 1024, 768, 256, 16}, {28, 800, 600, 16, 16},
	    {29, 1024, 768, 16, 16},
	};
	for (const auto &m : modes) {
		SCOPED_TRACE(m.mode);
		// Set before the mode change on purpose. 5 is not 0 in any of these modes, being 1 with 2
		// or 4 colours, so a colour that survived setMode would show at (0, 0) below.
		kit.setColor(5);
		// Modes 24 to 29 can be set here although detectSvga was never called; only testMode waits
		// for the detection, as AdapterTest shows.
		kit.setMode(m.mode);
		EXPECT_EQ(kit.getMode(), m.mode);
		EXPECT_EQ(kit.getMaxX(), m.width - 1);
		EXPECT_EQ(kit.getMaxY(), m.height - 1);
		EXPECT_EQ(screen().kind, ScreenKind::Graphics);
		EXPECT_EQ(screen().mode, m.mode);
		EXPECT_EQ(screen().width, m.width);
		EXPECT_EQ(screen().height, m.height);
		EXPECT_EQ(screen().colorCount, m.colours);
		EXPECT_EQ(screen().cellHeight, m.cell);
		ASSERT_EQ(screen().pixels.size(), static_cast<size_t>(m.width * m.height));
		EXPECT_TRUE(drawn().empty());
		EXPECT_EQ(screen().palette, startingPalette(m.colours));
		// The colour went back to 0 and the cursor to (0, 0).
		kit.drawTo(0, 0);
		EXPECT_EQ(at(0, 0), 0);
	}
}

TEST_F(KitTest, TextModeHasTheMouseScreenAndDrawsNothing)
{
	// Starts from a graphics mode, so that there are pixels for text mode to drop.
	kit.setMode(18);
	kit.setMode(3);
	EXPECT_EQ(kit.getMode(), 3);
	// Text mode reports a 640 x 200 coordinate space, although the screen holds 80 x 25 cells.
	EXPECT_EQ(kit.getMaxX(), 639);
	EXPECT_EQ(kit.getMaxY(), 199);
	EXPECT_EQ(screen().kind, ScreenKind::Text);
	EXPECT_EQ(screen().palette, startingPalette(16));
	// Taken after the mode change, which itself raises the count. Every call below must then leave
	// it alone, not merely paint nothing visible.
	const uint64_t changes = screen().changes;
	const uint8_t text[] = "AB";
	kit.setColor(3);
	kit.point(1, 1);
	kit.moveTo(0, 0);
	kit.drawTo(100, 100);
	kit.fillRect(0, 10, 0, 10);
	kit.drawBox(0, 10, 0, 10);
	kit.drawText(text, 2);
	EXPECT_EQ(screen().changes, changes);
	EXPECT_TRUE(screen().pixels.empty());
}

TEST_F(KitTest, AnUnknownModeChangesNothing)
{
	kit.setMode(19);
	kit.setColor(7);
	kit.point(3, 3);
	// The values lie below, between and above the known modes. 256 would turn into 0 if it were
	// cut to a byte.
	for (const int mode : {0, 1, 2, 7, 12, 15, 30, -1, 256}) {
		kit.setMode(mode);
		EXPECT_EQ(kit.getMode(), 19) << mode;
	}
	EXPECT_EQ(at(3, 3), 7);
	kit.point(4, 4);
	EXPECT_EQ(at(4, 4), 7); // the colour stayed too
}

TEST_F(KitTest, SetColorTakesTheRemainderOfTheColourCount)
{
	// The result is never negative: as the colour counts are powers of two, it equals the low bits
	// of the number. In mode 18, -1 gives 15 and INT_MIN gives 0; in mode 19, 300 gives 300 - 256
	// = 44.
	const struct {
		int mode, colour, shown;
	} cases[] = {
	    {18, 17, 1}, {18, 15, 15},  {18, -1, 15},       {18, INT_MIN, 0}, {18, INT_MAX, 15},
	    {6, 3, 1},   {6, -2, 0},    {6, -3, 1},         {17, 2, 0},       {4, 7, 3},
	    {4, -1, 3},  {19, 300, 44}, {19, INT_MAX, 255}, {25, -256, 0},    {13, 16, 0},
	};
	for (const auto &c : cases) {
		kit.setMode(c.mode);
		kit.setColor(c.colour);
		kit.point(0, 0);
		EXPECT_EQ(at(0, 0), c.shown) << "mode " << c.mode << " colour " << c.colour;
	}
}

TEST_F(KitTest, LinesDrawBothEndsAndTheExpectedPixels)
{
	// The shallow line meets exact halves: at x = 1 the true y is 0.5 and the pixel is at 0, at x
	// = 3 it is 1.5 and the pixel is at 1. Both go to the smaller y, and since the reversed line
	// must cover the same pixels, the choice may not depend on the drawing direction.
	const struct {
		const char *name;
		int x0, y0, x1, y1;
		Pixels want;
	} cases[] = {
	    {"single point", 5, 5, 5, 5, {{5, 5}}},
	    {"horizontal", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
	    {"vertical", 4, 7, 4, 3, {{4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}}},
	    {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
	    {"anti-diagonal", 4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}},
	    {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
	    {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(line(19, c.x0, c.y0, c.x1, c.y1), c.want) << c.name;
		EXPECT_EQ(line(19, c.x1, c.y1, c.x0, c.y0), c.want) << c.name << " reversed";
	}
}

TEST_F(KitTest, EveryLineIsConnectedAndItsReverseCoversTheSamePixels)
{
	// A fixed seed gives the same 200 lines on each run, so a failure can be repeated. Unsigned
	// arithmetic wraps by definition, and the shift drops the low bits, which repeat quickly in a
	// generator of this kind.
	unsigned seed = 12345;
	const auto next = [&seed](int range) {
		seed = seed * 1103515245u + 12345u;
		return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
	};
	for (int i = 0; i < 200; ++i) {
		const int x0 = next(320), y0 = next(200), x1 = next(320), y1 = next(200);
		const Pixels forward = line(19, x0, y0, x1, y1);
		ASSERT_EQ(line(19, x1, y1, x0, y0), forward) << x0 << "," << y0 << " " << x1 << "," << y1;
		// One pixel for each step along the longer axis, plus the starting one. A line from (0, 0)
		// to (4, 2) has max(4, 2) + 1 = 5.
		const size_t steps =
		    static_cast<size_t>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
		ASSERT_EQ(forward.size(), steps);
		ASSERT_TRUE(forward.count({x0, y0}) && forward.count({x1, y1}));
	}
}

TEST_F(KitTest, LinesAreClippedPixelByPixel)
{
	// The same line drawn shifted into the middle of a larger screen shows
	// what the small screen must keep of it.
	const struct {
		int x0, y0, x1, y1;
	} cases[] = {{-50, -30, 100, 60},   {300, 150, 400, 260}, {-20, 100, 340, 90},
	             {160, -300, 170, 500}, {-20, 50, 400, 50},   {330, 199, 310, 199},
	             {7, -40, 7, 240}};
	for (const auto &c : cases) {
		// Mode 27 is 1024 x 768, so the small screen's area lies at 300 to 619 across and 300 to
		// 499 down, wholly inside it. The line down to y 500 runs to 800, past the bottom there,
		// but that part is not needed. The comparison shows that clipping does not bend the line
		// or shift its pixels.
		const int dx = 300, dy = 300;
		Pixels whole = line(27, c.x0 + dx, c.y0 + dy, c.x1 + dx, c.y1 + dy);
		Pixels want;
		for (const auto &[x, y] : whole)
			if (x - dx >= 0 && x - dx < 320 && y - dy >= 0 && y - dy < 200)
				want.insert({x - dx, y - dy});
		// Without this a pair of empty sets would pass as equal.
		EXPECT_FALSE(want.empty());
		EXPECT_EQ(line(19, c.x0, c.y0, c.x1, c.y1), want) << c.x0 << "," << c.y0;
	}
	// From one far corner of the coordinate range to the other.
	const Pixels diagonal = line(19, INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX);
	EXPECT_EQ(diagonal.size(), 200u);
	for (const auto &[x, y] : diagonal)
		EXPECT_EQ(x, y);
	// Lines wholly off the left, the bottom and the right side. 200 and 320 are the first
	// coordinates outside the screen.
	EXPECT_TRUE(line(19, -10, -10, -1, 500).empty());
	EXPECT_TRUE(line(19, -10, 200, 400, 200).empty());
	EXPECT_TRUE(line(19, 320, 5, 600, 5).empty());
}

TEST_F(KitTest, TheCursorEndsAtTheTargetAndPointKeepsIt)
{
	kit.setMode(19);
	kit.setColor(1);
	kit.moveTo(10, 10);
	kit.drawTo(20, 10);
	// None of the three points may move the cursor, the two off the screen included; the next
	// drawTo must still start at (20, 10).
	kit.point(100, 100);
	kit.point(-1, 5);
	kit.point(5, 200);
	kit.setColor(2);
	kit.drawTo(20, 20);
	EXPECT_EQ(at(20, 10), 2);
	EXPECT_EQ(at(20, 15), 2);
	EXPECT_EQ(at(19, 10), 1);
	EXPECT_EQ(at(100, 100), 1);
	// The first line has 11 pixels, but its last one, (20, 10), is painted again as the start of
	// the second. That leaves 10 of the first, 11 of the second and the single point.
	EXPECT_EQ(drawn().size(), 10u + 11u + 1u);
}

TEST_F(KitTest, RectanglesFillAndOutlineWithinTheScreen)
{
	// All four bounds belong to the rectangle, so 5 to 5 by 7 to 7 is one pixel. A range whose
	// minimum is above its maximum contains nothing and is not swapped.
	const auto inside = [](int x, int y, int x0, int x1, int y0, int y1) {
		return x >= x0 && x <= x1 && y >= y0 && y <= y1;
	};
	const struct {
		int minx, maxx, miny, maxy;
	} cases[] = {
	    {10, 20, 30, 35},     {5, 5, 7, 7},
	    {0, 319, 0, 199},     {-5, 4, -3, 2},
	    {310, 400, 190, 250}, {3, 2, 0, 10},
	    {0, 10, 5, 4},        {-100, -1, 0, 10},
	    {320, 330, 0, 10},    {INT16_MIN, INT16_MAX, 100, 100},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::Message()
		             << c.minx << ".." << c.maxx << " x " << c.miny << ".." << c.maxy);
		Pixels fill, outline;
		for (int y = 0; y < 200; ++y)
			for (int x = 0; x < 320; ++x) {
				if (!inside(x, y, c.minx, c.maxx, c.miny, c.maxy))
					continue;
				fill.insert({x, y});
				// Edges are those of the rectangle itself, not of its visible part. For -5 to 4 by
				// -3 to 2 only the right edge at x = 4 and the bottom edge at y = 2 show; the
				// border of the screen is not outlined.
				if (x == c.minx || x == c.maxx || y == c.miny || y == c.maxy)
					outline.insert({x, y});
			}
		kit.setMode(19);
		kit.setColor(9);
		kit.fillRect(static_cast<int16_t>(c.minx), static_cast<int16_t>(c.maxx),
		             static_cast<int16_t>(c.miny), static_cast<int16_t>(c.maxy));
		EXPECT_EQ(drawn(), fill);
		// Clears the filled rectangle, which would otherwise hide a wrong outline; the colour has
		// to be set again after it.
		kit.setMode(19);
		kit.setColor(9);
		kit.drawBox(static_cast<int16_t>(c.minx), static_cast<int16_t>(c.maxx),
		            static_cast<int16_t>(c.miny), static_cast<int16_t>(c.maxy));
		EXPECT_EQ(drawn(), outline);
	}
}

TEST_F(KitTest, TextSitsOnTheCursorAsTheLowerLeftPixelInTheModesFont)
{
	for (const auto &[mode, cell] : {std::pair{19, 8}, std::pair{16, 14}, std::pair{18, 16}}) {
		SCOPED_TRACE(mode);
		kit.setMode(mode);
		kit.setColor(4);
		kit.moveTo(10, 50);
		const uint8_t text[] = {'A', 0xDB, 'g', 'Z'};
		kit.drawText(text, 3); // the fourth is not drawn
		// The cursor is on the bottom row of the cell, so the glyph's top row is cell - 1 pixels
		// higher: row 43 for the 8-line font and row 35 for the 16-line one.
		Pixels want = test::glyphPixels(text, 3, cell, 10, 50 - (cell - 1));
		EXPECT_EQ(drawn(), want);
		EXPECT_TRUE(want.count({18, 50}) &&
		            want.count({25, 50 - (cell - 1)})); // the full block's corners
		// The cursor moved 8 pixels a character.
		kit.moveTo(10, 50);
		kit.drawText(text, 1);
		kit.drawText(text + 1, 1);
		// Colour 0 is used to erase. The g from the first call is still there at x = 26, and it
		// disappears completely only if the two calls before moved the cursor from 10 to 18 and
		// then to 26. The Z then falls at 34, where nothing was drawn.
		kit.setColor(0);
		kit.drawText(text + 2, 1);
		kit.drawText(text + 3, 1);
		EXPECT_EQ(drawn(), test::glyphPixels(text, 2, cell, 10, 50 - (cell - 1)));
	}
}

TEST_F(KitTest, TextPaintsOnlySetBitsAndIsClipped)
{
	kit.setMode(19);
	kit.setColor(2);
	kit.fillRect(0, 319, 0, 199);
	kit.setColor(5);
	// With the 8-line font, a cursor at y = 7 puts the top row of the text at 0. Neither character
	// has a set bit, so the 16 pixels across must keep the fill colour.
	kit.moveTo(0, 7);
	const uint8_t text[] = {' ', 0};
	kit.drawText(text, 2);
	EXPECT_EQ(drawn().size(), 320u * 200u);
	for (int x = 0; x < 16; ++x)
		EXPECT_EQ(at(x, 0), 2);
	kit.setMode(19);
	kit.setColor(5);
	// Three full blocks are 24 pixels wide. From x = -12 they reach 11, and with the bottom at y =
	// 3 only rows 0 to 3 show. From x = 316 four columns are left, over rows 192 to 199. The two
	// far positions must paint nothing.
	const uint8_t blocks[] = {0xDB, 0xDB, 0xDB};
	for (const auto &[x, y] :
	     {std::pair{-12, 3}, std::pair{316, 199}, std::pair{-30000, 100}, std::pair{100, 30000}}) {
		kit.moveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
		kit.drawText(blocks, 3);
	}
	Pixels want;
	for (int y = 0; y <= 3; ++y)
		for (int x = 0; x < 12; ++x)
			want.insert({x, y});
	for (int y = 192; y <= 199; ++y)
		for (int x = 316; x < 320; ++x)
			want.insert({x, y});
	EXPECT_EQ(drawn(), want);
}

TEST_F(KitTest, SetPaletteChangesTheModesOwnEntriesOnly)
{
	const uint8_t triples[] = {1, 2, 3, 70, 64, 255, 9, 9, 9};
	kit.setMode(19);
	// The arguments are the first entry, the count and the triples. Entries 254 and 255 take the
	// first two triples and the third falls past the end. Only the low six bits of a component are
	// kept, so 70 becomes 6, 64 becomes 0 and 255 becomes 63.
	kit.setPalette(254, 3, triples);
	EXPECT_EQ(screen().palette[254], (Rgb6{1, 2, 3}));
	EXPECT_EQ(screen().palette[255], (Rgb6{70 & 63, 0, 63}));
	EXPECT_EQ(screen().palette[253], vgaDefaultPalette()[253]);
	// Skipped entries still use up their triples: -2 and -1 take the first two, so entry 0 gets
	// the third.
	kit.setPalette(-2, 3, triples); // entries before 0 do not exist
	EXPECT_EQ(screen().palette[0], (Rgb6{9, 9, 9}));
	EXPECT_EQ(screen().palette[1], vgaDefaultPalette()[1]);
	// This range ends at -2, so no entry is reached, and nothing may be read from the array, which
	// holds just three triples. Adding first and count must not overflow either. A negative count
	// and a start past the last entry change nothing as well.
	kit.setPalette(INT_MIN, INT_MAX, triples);
	kit.setPalette(5, -3, triples);
	kit.setPalette(256, 3, triples);
	EXPECT_EQ(screen().palette[5], vgaDefaultPalette()[5]);

	// Modes with 16 colours own entries 0 to 15, so the third triple is dropped and entry 16 stays
	// black.
	for (const int mode : {13, 16, 18, 28}) {
		kit.setMode(mode);
		const uint64_t changes = screen().changes;
		kit.setPalette(14, 3, triples);
		EXPECT_EQ(screen().palette[14], (Rgb6{1, 2, 3})) << mode;
		EXPECT_EQ(screen().palette[15], (Rgb6{6, 0, 63})) << mode;
		EXPECT_EQ(screen().palette[16], (Rgb6{})) << mode;
		EXPECT_GT(screen().changes, changes);
	}
	// In the modes with 2 or 4 colours and in text mode the call leaves the whole palette as it
	// was.
	for (const int mode : {4, 6, 17, 3}) {
		kit.setMode(mode);
		const auto before = screen().palette;
		kit.setPalette(0, 3, triples);
		EXPECT_EQ(screen().palette, before) << mode;
	}
}

TEST_F(KitTest, EveryDrawingCallThatPaintsBumpsTheChangeCount)
{
	kit.setMode(18);
	kit.setColor(1);
	const uint8_t text[] = "x";
	// The calls run in this order on one screen. setMode stands last because it puts the colour
	// back to 0 for whatever follows.
	const std::vector<std::pair<const char *, std::function<void()>>> calls = {
	    {"point", [&] { kit.point(1, 1); }},
	    {"drawTo", [&] { kit.drawTo(5, 5); }},
	    {"fillRect", [&] { kit.fillRect(0, 3, 0, 3); }},
	    {"drawBox", [&] { kit.drawBox(0, 3, 0, 3); }},
	    {"drawText",
	     [&] {
		     kit.moveTo(20, 20);
		     kit.drawText(text, 1);
	     }},
	    {"setMode", [&] { kit.setMode(18); }},
	};
	for (const auto &[name, call] : calls) {
		// Only a rise is required, not a rise by one, so a call may count several steps.
		const uint64_t before = screen().changes;
		call();
		EXPECT_GT(screen().changes, before) << name;
	}
}

} // namespace

// Names the case in test listings instead of dumping its bytes (found by
// argument-dependent lookup, so it stands in the adapter's namespace).
void PrintTo(Adapter adapter, std::ostream *os)
{
	// Indexed by the enum's value, so the names have to stay in the order of its members.
	static const char *const NAMES[] = {"cga", "ega", "vga", "svga"};
	*os << NAMES[static_cast<int>(adapter)];
}

namespace {

class AdapterTest : public ::testing::TestWithParam<Adapter> {};

TEST_P(AdapterTest, TestModeOffersTheAdaptersModes)
{
	const Adapter adapter = GetParam();
	Settings settings;
	settings.adapter = adapter;
	QuietDisplay display;
	Machine machine(settings, display);
	GraphicsKit &kit = machine.kit();
	// Each adapter has the modes of the ones before it and adds its own. Text mode 3 is not among
	// them: testMode answers 0 for it on every adapter.
	const auto has = [adapter](int mode) {
		if (mode == 4 || mode == 5 || mode == 6)
			return true;
		if (mode == 13 || mode == 14 || mode == 16)
			return adapter != Adapter::Cga;
		if (mode >= 17 && mode <= 23)
			return adapter == Adapter::Vga || adapter == Adapter::Svga;
		if (mode >= 24 && mode <= 29)
			return adapter == Adapter::Svga;
		return false;
	};
	for (int mode = -2; mode <= 31; ++mode) {
		if (mode < 24 || mode > 29) {
			EXPECT_EQ(kit.testMode(mode, 1), has(mode) ? 1 : 0) << "mode " << mode;
		}
	}
	// The super VGA modes wait for a detection.
	for (int mode = 24; mode <= 29; ++mode)
		EXPECT_EQ(kit.testMode(mode, 1), 0) << "mode " << mode;
	// The order is essential: the checks above need a kit that has not detected yet, and the same
	// questions are asked again below. Without a super VGA adapter the detection gives 0 and the
	// modes stay unavailable.
	EXPECT_EQ(kit.detectSvga(0), adapter == Adapter::Svga ? 1 : 0);
	for (int mode = 24; mode <= 29; ++mode)
		EXPECT_EQ(kit.testMode(mode, 1), has(mode) ? 1 : 0) << "mode " << mode;
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterTest,
                         ::testing::Values(Adapter::Cga, Adapter::Ega, Adapter::Vga,
                                           Adapter::Svga));

TEST(Font, GlyphTablesLookRight)
{
	for (const int cell : {8, 14, 16}) {
		SCOPED_TRACE(cell);
		// A glyph has one byte for each row, so the cell height is also the number of bytes to
		// look at.
		const auto blank = [cell](uint8_t code) {
			const uint8_t *rows = glyphRows(cell, code);
			for (int r = 0; r < cell; ++r)
				if (rows[r] != 0)
					return false;
			return true;
		};
		EXPECT_TRUE(blank(0));
		EXPECT_TRUE(blank(32));
		EXPECT_FALSE(blank('A'));
		EXPECT_FALSE(blank(1)); // the smiley
		const uint8_t *full = glyphRows(cell, 0xDB);
		for (int r = 0; r < cell; ++r)
			EXPECT_EQ(full[r], 0xFF) << r;
		// The left half block, the right half block.
		EXPECT_EQ(glyphRows(cell, 0xDD)[cell / 2], 0xF0);
		// The highest bit is the leftmost pixel: 0xF0 fills the left four and 0x0F the right four.
		EXPECT_EQ(glyphRows(cell, 0xDE)[cell / 2], 0x0F);
	}
	// Other heights take the 8 x 16 glyphs.
	EXPECT_EQ(glyphRows(12, 'A'), glyphRows(16, 'A'));
	// The 16-line 'A': a point on top, both legs at the bottom.
	const uint8_t *a = glyphRows(16, 'A');
	// In bits, 0x10 is a single pixel, 0xFE is the crossbar of seven pixels and 0xC6 is two legs
	// of two pixels each.
	EXPECT_EQ(a[2], 0x10);
	EXPECT_EQ(a[7], 0xFE);
	EXPECT_EQ(a[11], 0xC6);
}

// A row view of the canvas draws what the canvas itself draws for the same
// calls: runs clipped at both ends and drawn either way, points off the
// screen, and calls for another row or lines across rows, which the view
// passes to the canvas; it leaves the same colour and cursor behind.
TEST(SoftCanvasRow, DrawsWhatTheCanvasDraws)
{
	// A generic lambda, so the very same calls can run on the canvas and on its row view, which
	// are different types.
	const auto calls = [](auto &k, int16_t y) {
		k.setColor(300); // 300 & 15
		k.moveTo(-5, y);
		k.drawTo(10, y);
		k.setColor(3);
		k.moveTo(310, y);
		k.drawTo(400, y);
		k.moveTo(100, y);
		k.drawTo(90, y); // to the left
		k.point(-1, y);
		k.point(320, y);
		k.point(50, y);
		// Row 150 is none of the rows tested below, so this point has to go past the view to the
		// canvas.
		k.point(60, 150); // another row
		k.moveTo(200, y);
		k.drawTo(210, 150); // across rows
		k.setColor(4);
		// This run lies wholly on the other row and uses a colour set just before it, so the
		// canvas must have been given the view's current colour and cursor.
		k.drawTo(230, 150);
		k.moveTo(120, y);
		k.drawTo(140, y);
	};
	// The top, a middle and the bottom row, then the rows just outside the screen, where a view
	// must not write at all for its own row.
	for (const int16_t y : {int16_t{0}, int16_t{100}, int16_t{199}, int16_t{-1}, int16_t{200}}) {
		SCOPED_TRACE(y);
		std::vector<uint8_t> direct(320 * 200, 0);
		std::vector<uint8_t> viaRow(320 * 200, 0);
		// Both canvases start from the same state, so any difference at the end comes from the
		// view.
		SoftCanvas a{direct.data(), 320, 200, 0, 15, 7, 7};
		SoftCanvas b{viaRow.data(), 320, 200, 0, 15, 7, 7};
		calls(a, y);
		SoftCanvasRow row(b, y);
		calls(row, y);
		// Must come before the comparison, since it is what leaves the view's colour and cursor in
		// b.
		row.giveBack();
		EXPECT_EQ(direct, viaRow);
		EXPECT_EQ(a.color, b.color);
		EXPECT_EQ(a.cursorX, b.cursorX);
		EXPECT_EQ(a.cursorY, b.cursorY);
		// Guards against two blank screens passing as equal. It holds for the rows off the screen
		// too, because the calls also paint on row 150.
		EXPECT_NE(std::count(direct.begin(), direct.end(), 0), 320 * 200);
	}
}

} // namespace
} // namespace placard
