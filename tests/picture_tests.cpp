// The picture decoder's rows and palette rule, seen in the pixels it leaves
// on the screen.
#include "picture/picture_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "package/presentation.h"
#include "platform/graphics_kit.h"
#include "support/machine_fixture.h"
#include "support/package_builder.h"
#include "support/presentation_run.h"

namespace placard {
namespace {

using test::PackageBuilder;
using test::RunResult;
using test::Snapshot;

// Header for mode 19 (320 x 200, 256 colours) and the given rows; the
// section code 0 follows. The first snapshot is the wait over the picture.
Snapshot drawn(const PackageBuilder &rows, int width, int height, uint8_t mode = 19)
{
	PackageBuilder b;
	b.header(mode, width, height);
	b.bytes.insert(b.bytes.end(), rows.bytes.begin(), rows.bytes.end());
	b.byte(0);
	test::RunOptions options;
	options.script = "key a\n";
	const RunResult r = test::presentInProcess(b.bytes, options);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.snapshots.size(), 2u) << "the section code was not found after the rows";
	return r.snapshots.at(0);
}

std::vector<uint8_t> rowOf(const Snapshot &s, int y, int n)
{
	std::vector<uint8_t> row;
	for (int x = 0; x < n; ++x)
		row.push_back(s.pixel(x, y));
	return row;
}

using Row = std::vector<uint8_t>;

TEST(PictureRows, RunsThatAddUpToTheWidth)
{
	PackageBuilder rows;
	rows.pair(3, 1).pair(4, 1).pair(5, 2); // row 0: exactly 4
	rows.pair(6, 3);                       // row 1: 3 = width - 1, last pixel from the last pair
	rows.pair(7, 2).pair(8, 5);            // row 2: passes the width, drawn in full
	rows.pair(9, 4);                       // row 3 begins with the next pair at x = 0
	const Snapshot s = drawn(rows, 4, 4);
	EXPECT_EQ(rowOf(s, 0, 6), (Row{3, 4, 5, 5, 0, 0}));
	EXPECT_EQ(rowOf(s, 1, 6), (Row{6, 6, 6, 6, 0, 0}));
	EXPECT_EQ(rowOf(s, 2, 9), (Row{7, 7, 8, 8, 8, 8, 8, 0, 0}));
	EXPECT_EQ(rowOf(s, 3, 6), (Row{9, 9, 9, 9, 0, 0}));
	EXPECT_EQ(s.pixel(0, 4), 0); // below the picture
}

TEST(PictureRows, RunOfZeroPaintsTwoPixels)
{
	PackageBuilder rows;
	rows.pair(3, 0).pair(4, 2).pair(5, 0).pair(6, 3); // x stays 0, then 2, 2, 5
	const Snapshot s = drawn(rows, 6, 1);
	// (3,0): pixel 0 only; (4,2): 0-1; (5,0) at x=2: pixels 1 and 2; (6,3): 2-4;
	// the row ends at 5 = width - 1 and pixel 5 takes the last colour.
	EXPECT_EQ(rowOf(s, 0, 7), (Row{4, 5, 6, 6, 6, 6, 0}));
}

TEST(PictureRows, WidthOneAndZeroTakeOnePairPerRow)
{
	PackageBuilder one;
	one.pair(3, 1).pair(4, 7).pair(5, 0);
	const Snapshot s1 = drawn(one, 1, 3);
	EXPECT_EQ(s1.pixel(0, 0), 3);
	EXPECT_EQ(rowOf(s1, 1, 8), (Row{4, 4, 4, 4, 4, 4, 4, 0}));
	EXPECT_EQ(s1.pixel(0, 2), 5);

	PackageBuilder zero;
	zero.pair(3, 2).pair(4, 0);
	const Snapshot s0 = drawn(zero, 0, 2);
	EXPECT_EQ(rowOf(s0, 0, 3), (Row{3, 3, 0}));
	EXPECT_EQ(rowOf(s0, 1, 2), (Row{4, 0}));
}

TEST(PictureRows, HeightZeroReadsNoRow)
{
	const Snapshot s = drawn(PackageBuilder{}, 320, 0);
	EXPECT_TRUE(s.allPixels(0, 319, 0, 199, 0));
}

TEST(PictureRows, LargerThanTheScreenIsClippedButEveryRowIsRead)
{
	PackageBuilder rows;
	rows.solidRows(2, 400, 250);
	const Snapshot s = drawn(rows, 400, 250);
	EXPECT_TRUE(s.allPixels(0, 319, 0, 199, 2));
}

TEST(PictureRows, ColoursWrapAtTheModesColourCount)
{
	PackageBuilder rows;
	rows.pair(17, 2).pair(255, 2);
	const Snapshot s = drawn(rows, 4, 1, 13); // 16 colours
	EXPECT_EQ(rowOf(s, 0, 4), (Row{1, 1, 15, 15}));
}

TEST(PictureRows, TruncatedRowsKeepWhatWasDrawn)
{
	PackageBuilder b;
	b.header(19, 4, 3).pair(3, 4).pair(4, 2).byte(5); // row 1 cut inside its second pair
	test::RunOptions options;
	options.script = "key a\n";
	const RunResult r = test::presentInProcess(b.bytes, options);
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 2u);
	EXPECT_EQ(rowOf(r.snapshots[0], 0, 4), (Row{3, 3, 3, 3}));
	EXPECT_EQ(rowOf(r.snapshots[0], 1, 4), (Row{4, 4, 0, 0}));
	EXPECT_EQ(rowOf(r.snapshots[0], 2, 4), (Row{0, 0, 0, 0}));
}

// A kit other than the software kit: passes every call on to the machine's
// kit through the GraphicsKit interface and counts the picture's calls.
class CountingKit final : public GraphicsKit {
public:
	explicit CountingKit(GraphicsKit &inner) : inner_(inner) {}
	int setColors = 0, points = 0, moves = 0, lines = 0;

	int detectSvga(int kind) override { return inner_.detectSvga(kind); }
	int testMode(int mode, int pages) override { return inner_.testMode(mode, pages); }
	void setMode(int mode) override { inner_.setMode(mode); }
	int getMode() override { return inner_.getMode(); }
	int getMaxX() override { return inner_.getMaxX(); }
	int getMaxY() override { return inner_.getMaxY(); }
	void setColor(int c) override { ++setColors, inner_.setColor(c); }
	void moveTo(int16_t x, int16_t y) override { ++moves, inner_.moveTo(x, y); }
	void point(int16_t x, int16_t y) override { ++points, inner_.point(x, y); }
	void drawTo(int16_t x, int16_t y) override { ++lines, inner_.drawTo(x, y); }
	void fillRect(int16_t a, int16_t b, int16_t c, int16_t d) override
	{
		inner_.fillRect(a, b, c, d);
	}
	void drawBox(int16_t a, int16_t b, int16_t c, int16_t d) override
	{
		inner_.drawBox(a, b, c, d);
	}
	void drawText(const uint8_t *text, int n) override { inner_.drawText(text, n); }
	void setPalette(int start, int count, const uint8_t *t) override
	{
		inner_.setPalette(start, count, t);
	}
	int mouseInit() override { return inner_.mouseInit(); }
	void mouseState(int16_t &x, int16_t &y, int16_t &b) override { inner_.mouseState(x, y, b); }
	void mouseMoveTo(int16_t x, int16_t y) override { inner_.mouseMoveTo(x, y); }
	void mouseFinish() override { inner_.mouseFinish(); }

private:
	GraphicsKit &inner_;
};

struct Drawn {
	std::vector<uint8_t> pixels;
	std::vector<uint8_t> pixelsAfterLine; // and a line from where the rows left the cursor
	uint16_t readPosition = 0;
	uint16_t fillCount = 0;
	uint8_t sectionCode = 0;
	std::vector<int> calls; // setColor, point, moveTo, drawTo through the interface
};

// drawPicture on a fresh machine, through its own kit or through a
// CountingKit wrapped round it.
Drawn drawWith(const std::vector<uint8_t> &package, bool throughInterface)
{
	test::MachineFixture f(package);
	CountingKit counting(f.kit());
	Presentation p(throughInterface ? counting : f.kit(), f.console(), 0);
	p.stream.open(0);
	p.stream.readDirectByte(p.modeCode);
	p.kit.setMode(p.modeCode);
	uint8_t h[5] = {};
	for (uint8_t &byte : h)
		p.stream.readDirectByte(byte);
	p.pictureWidth = static_cast<int16_t>(h[0] << 8 | h[1]);
	p.pictureHeight = static_cast<int16_t>(h[2] << 8 | h[3]);
	p.paletteCount = h[4];
	drawPicture(p);
	Drawn d;
	d.pixels = f.machine().screen().pixels;
	d.readPosition = p.stream.readPosition;
	d.fillCount = p.stream.fillCount;
	d.sectionCode = p.stream.nextByte();
	d.calls = {counting.setColors, counting.points, counting.moves, counting.lines};
	p.kit.setColor(1);
	p.kit.drawTo(0, 0);
	d.pixelsAfterLine = f.machine().screen().pixels;
	return d;
}

// Rows of runs 0 to 5 long, some passing the width, over several
// buffer fills: the software kit's inlined loop and the loop through the
// interface must draw the same pixels, leave the stream and the graphics
// cursor in the same place, and make one call per step of the algorithm.
TEST(PictureRows, EveryKitDrawsTheSameRowsWithTheSameCalls)
{
	PackageBuilder b;
	b.header(25, 640, 480);
	uint32_t state = 12345;
	int pairs = 0, ones = 0, longer = 0;
	for (int y = 0; y < 480; ++y) {
		int x = 0;
		do {
			state = state * 1103515245u + 12345u;
			const int run = static_cast<int>((state >> 16) % 6);
			b.pair(static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(run));
			++pairs;
			(run == 1 ? ones : longer) += 1;
			x += run;
		} while (x < 639);
	}
	ASSERT_GT(b.bytes.size(), 41000u * 4);
	b.byte(7);

	const Drawn soft = drawWith(b.bytes, false);
	const Drawn generic = drawWith(b.bytes, true);
	EXPECT_TRUE(soft.pixels == generic.pixels);
	EXPECT_TRUE(soft.pixelsAfterLine == generic.pixelsAfterLine);
	EXPECT_EQ(soft.readPosition, generic.readPosition);
	EXPECT_EQ(soft.fillCount, generic.fillCount);
	EXPECT_EQ(soft.sectionCode, 7);
	EXPECT_EQ(generic.sectionCode, 7);
	EXPECT_EQ(generic.calls, (std::vector<int>{pairs, ones + 480, longer + 480, longer}));
}

// The software kit's own loops against the calls through the interface,
// on pictures that take each of their paths: 16 colours (whose colours
// wrap), every run length 0 to 255, pictures wider and taller than the
// screen, one so wide that x wraps past 32767 within a row, and a Package
// that ends inside the rows.
TEST(PictureRows, EveryKitDrawsTheSameOnEveryKindOfPicture)
{
	struct Case {
		const char *name;
		uint8_t mode;
		int width, height, longestRun;
		size_t keepBytes; // 0: the whole Package
	};
	const Case cases[] = {
	    {"16 colours, short runs", 18, 640, 480, 6, 0},
	    {"256 colours, every run length", 27, 1024, 768, 256, 0},
	    {"wider and taller than the screen", 19, 700, 260, 40, 0},
	    {"x wraps past 32767", 19, 32767, 3, 256, 0},
	    {"ends inside the rows", 25, 640, 480, 3, 100000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		PackageBuilder b;
		b.header(c.mode, c.width, c.height);
		uint32_t state = 777;
		for (int y = 0; y < c.height; ++y) {
			int x = 0;
			do {
				state = state * 1103515245u + 12345u;
				const int run =
				    static_cast<int>((state >> 12) % static_cast<uint32_t>(c.longestRun));
				b.pair(static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(run));
				x = static_cast<int16_t>(x + run);
			} while (x < c.width - 1);
		}
		b.byte(7);
		if (c.keepBytes != 0) {
			ASSERT_LT(c.keepBytes, b.bytes.size());
			b.bytes.resize(c.keepBytes);
		}
		const Drawn soft = drawWith(b.bytes, false);
		const Drawn generic = drawWith(b.bytes, true);
		EXPECT_TRUE(soft.pixels == generic.pixels);
		EXPECT_TRUE(soft.pixelsAfterLine == generic.pixelsAfterLine);
		EXPECT_EQ(soft.readPosition, generic.readPosition);
		EXPECT_EQ(soft.fillCount, generic.fillCount);
		EXPECT_EQ(soft.sectionCode, c.keepBytes == 0 ? 7 : 26);
		EXPECT_EQ(generic.sectionCode, soft.sectionCode);
	}
}

struct PaletteCase {
	const char *name;
	uint8_t mode;
	uint8_t paletteCount;
	int paletteBytes; // how many bytes the Package carries before its rows
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PaletteCase &c, std::ostream *os)
{
	*os << c.name;
}

class PaletteRule : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteRule, PresentOnlyFromFifteenEntriesInModesFromEighteen)
{
	const PaletteCase &c = GetParam();
	PackageBuilder b;
	b.header(c.mode, 2, 1, c.paletteCount);
	for (int i = 0; i < c.paletteBytes; ++i)
		b.byte(static_cast<uint8_t>(i == 3 ? 63 : 9)); // entry 1 becomes (63, 9, 9)
	b.pair(1, 2).byte(0);
	test::RunOptions options;
	options.script = "key a\n";
	const RunResult r = test::presentInProcess(b.bytes, options);
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 2u) << "rows not found where expected";
	const Snapshot &s = r.snapshots[0];
	EXPECT_EQ(s.pixel(0, 0), 1);
	const bool loaded = c.paletteBytes > 0;
	EXPECT_EQ(s.palette[3], loaded ? 63 : 0); // entry 1 red
	EXPECT_EQ(s.palette[5], loaded ? 9 : 42); // entry 1 blue: EGA blue when not loaded
}

INSTANTIATE_TEST_SUITE_P(Modes, PaletteRule,
                         ::testing::Values(PaletteCase{"Count14Mode25", 25, 14, 0},
                                           PaletteCase{"Count15Mode25", 25, 15, 48},
                                           PaletteCase{"Count255Mode13", 13, 255, 0},
                                           PaletteCase{"Count255Mode16", 16, 255, 0},
                                           PaletteCase{"Count255Mode19", 19, 255, 768},
                                           PaletteCase{"Count15Mode18", 18, 15, 48},
                                           PaletteCase{"Count255Mode25", 25, 255, 768}),
                         [](const ::testing::TestParamInfo<PaletteCase> &param) {
	                         return std::string(param.param.name);
                         });

} // namespace
} // namespace placard
