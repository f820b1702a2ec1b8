// The Package's records against the byte layout that the test builder writes
// on its own, and the visible-line count at the edges of 16-bit arithmetic.
#include "package/package_records.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/package_builder.h"

namespace placard {
namespace {

using test::PackageBuilder;
using test::WindowRecord;

// The header goes through decode and then encode, so a mistake made the same way in both
// directions still shows up in the field checks between them.
TEST(PackageRecords, PictureHeaderMatchesTheLayoutBothWays)
{
	PackageBuilder b;
	b.header(25, 640, 65535, 255);
	PictureHeaderBytes bytes{};
	// The array's own size sets how much is copied, so the builder must have written at least that
	// many bytes.
	std::copy_n(b.bytes.begin(), bytes.size(), bytes.begin());
	const PictureHeader h = decodePictureHeader(bytes);
	EXPECT_EQ(h.modeCode, 25);
	EXPECT_EQ(h.pictureWidth, 640);
	EXPECT_EQ(h.pictureHeight, -1); // the player's 16-bit signed view
	EXPECT_EQ(h.paletteCount, 255);
	EXPECT_EQ(encodePictureHeader(h), bytes);
}

TEST(PackageRecords, TextWindowSpecMatchesTheLayoutBothWays)
{
	// The values mostly differ, so two swapped fields would be noticed. The -8 covers a negative
	// coordinate, and 40000 lies above the signed 16-bit range, so it must come back as 40000 -
	// 65536 = -25536.
	const WindowRecord r{1, 2, -8, 227, 1023, 40000, 1, 2, 3, 4, 5, 6};
	PackageBuilder b;
	b.window(r);
	// This has to stop the test on a mismatch, because the copy below would read past the end of a
	// shorter vector.
	ASSERT_EQ(b.bytes.size(), static_cast<size_t>(TEXT_WINDOW_SPEC_SIZE));
	TextWindowSpecBytes bytes{};
	std::copy_n(b.bytes.begin(), bytes.size(), bytes.begin());
	const TextWindowSpec w = decodeTextWindowSpec(bytes);
	EXPECT_TRUE(w.framed);
	EXPECT_EQ(w.helpPlacement, 2);
	EXPECT_EQ(w.left, -8);
	EXPECT_EQ(w.top, 227);
	EXPECT_EQ(w.right, 1023);
	EXPECT_EQ(w.bottom, static_cast<int16_t>(40000 - 65536));
	EXPECT_EQ(w.windowColor, 1);
	EXPECT_EQ(w.textColor, 2);
	EXPECT_EQ(w.helpBandColor, 3);
	EXPECT_EQ(w.helpTextColor, 4);
	EXPECT_EQ(w.frameColor, 5);
	EXPECT_EQ(w.shadowColor, 6);
	EXPECT_EQ(encodeTextWindowSpec(w), bytes);
}

TEST(PackageRecords, OnlyAFramedByteOfOneFramesTheWindow)
{
	for (const int framed : {0, 2, 255}) {
		TextWindowSpecBytes bytes{};
		bytes[0] = static_cast<uint8_t>(framed);
		EXPECT_FALSE(decodeTextWindowSpec(bytes).framed) << framed;
	}
}

struct VisibleCase {
	bool framed;
	int top, bottom, lineHeight;
	int lines;
};

TEST(PackageRecords, VisibleLinesInSixteenBitArithmetic)
{
	// The expected counts are bottom minus top, divided by the line height and truncated toward
	// zero, with two lines fewer when framed: 300 - 100 = 200, 200 / 16 gives 12, and the frame
	// leaves 10.
	const VisibleCase cases[] = {
	    {false, 227, 470, 16, 15},        {true, 100, 300, 16, 10},
	    {true, 100, 147, 16, 0}, // too small for one line
	    {true, 100, 148, 16, 1},          {false, 0, 199, 10, 19},
	    {false, 300, 100, 16, -12},       // upside down
	    {false, -30000, 30000, 16, -346}, // the height wraps to -5536
	    {true, -32768, 32767, 14, -2},    // the height wraps to -1
	};
	for (const VisibleCase &c : cases) {
		TextWindowSpec w;
		w.framed = c.framed;
		// Each table value fits in 16 bits, so these casts lose nothing; the wrapping under test
		// happens in the height.
		w.top = static_cast<int16_t>(c.top);
		w.bottom = static_cast<int16_t>(c.bottom);
		EXPECT_EQ(visibleLines(w, c.lineHeight), c.lines)
		    << c.framed << " " << c.top << ".." << c.bottom << " / " << c.lineHeight;
	}
}

} // namespace
} // namespace placard
