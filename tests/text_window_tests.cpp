// The text window's layout: line pitch, visible lines, slots, the help
// line's centring and the elements as they appear on screen.
#include "viewer/text_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "package/package_records.h"
#include "platform/graphics_kit.h"
#include "support/machine_fixture.h"
#include "support/package_builder.h"
#include "support/presentation_run.h"
#include "support/screen_text.h"

namespace placard {
namespace {

using ::testing::HasSubstr;

using test::MachineFixture;
using test::PackageBuilder;
using test::WindowRecord;

// Checks the text window at two levels. The layout tests set a mode on a fixture's kit, call
// drawTextWindow on its Presentation and read back the line height, line count, slots and line
// buffer that the call left there. The screen tests build a whole package, play it in process with
// Esc as the only key and compare pixels of the first snapshot. The slot numbers of the layout
// tests return there as the places where drawn text is looked for.
TEST(TextWindowLayout, LineHeightFollowsTheModesTextCell)
{
	// The pitch is not always the cell height: the narrow-mode screen test reads glyphs 8 rows
	// high at this pitch of 10, so two rows of each line are spacing.
	for (int mode : {4, 5, 6, 13, 14, 19, 20, 21, 22, 23})
		EXPECT_EQ(lineHeightForMode(mode), 10) << mode;
	EXPECT_EQ(lineHeightForMode(16), 14);
	for (int mode : {17, 18, 24, 25, 26, 27, 28, 29})
		EXPECT_EQ(lineHeightForMode(mode), 16) << mode;
}

// One window with the layout it must give. Only the first and last slots are stored, since the
// pitch fixes those between: framed, the tenth line starts at row 109 + 9 * 16 = 253.
struct SlotCase {
	const char *name;
	TextWindowSpec window;
	int visibleLines;
	LineSlot first;
	LineSlot last; // of the last visible line
};

TEST(TextWindowLayout, PlainAndFramedWindowsPlaceTheirLines)
{
	// Plain: rows 227 to 470 leave 243 / 16 = 15 whole lines. Framed: of the 200 rows, 16 and one
	// more line go to the border, so (200 - 16) / 16 = 11, less 1, gives 10.
	const SlotCase cases[] = {
	    {"plain over the lower half",
	     {false, 0, 4, 227, 636, 470, 255, 0, 0, 0, 0, 0},
	     15,
	     {4, 636, 228, 243, 8, 243},
	     {4, 636, 452, 467, 8, 467}},
	    {"framed",
	     {true, 0, 100, 100, 500, 300, 1, 2, 3, 4, 5, 6},
	     10,
	     {108, 484, 109, 124, 108, 124},
	     {108, 484, 253, 268, 108, 268}},
	};
	for (const SlotCase &c : cases) {
		SCOPED_TRACE(c.name);
		MachineFixture f;
		Presentation &p = f.presentation();
		// The mode comes before drawTextWindow because the line height, and with it each slot,
		// follows from it.
		f.kit().setMode(25);
		p.window = c.window;
		drawTextWindow(p);
		EXPECT_EQ(p.lineHeight, 16);
		EXPECT_EQ(p.visibleLines, c.visibleLines);
		EXPECT_EQ(lineSlot(p, 1), c.first);
		EXPECT_EQ(lineSlot(p, c.visibleLines), c.last);
	}
}

TEST(TextWindowLayout, AFramedWindowNeedsSixteenRowsAndTwoLinesForItsFirstLine)
{
	MachineFixture f;
	Presentation &p = f.presentation();
	f.kit().setMode(25);
	// Bottom 147 is one row short: the first line needs 16 + 2 * 16 = 48 rows, and 147 - 100 is
	// 47. Bottom 148 reaches 48 exactly.
	p.window = TextWindowSpec{true, 0, 100, 100, 500, 147, 1, 2, 3, 4, 5, 6};
	drawTextWindow(p);
	EXPECT_EQ(p.visibleLines, 0);
	p.window.bottom = 148;
	drawTextWindow(p);
	EXPECT_EQ(p.visibleLines, 1);
}

// A screen mode and the padding its help line must get; length is both runs of spaces plus the
// text, for mode 25 1 + 76 + 2 = 79.
struct Centring {
	int mode;
	int endSpaces;
	int frontSpaces;
	int length;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Centring &c, std::ostream *os)
{
	*os << "mode " << c.mode;
}

class HelpLineCentring : public ::testing::TestWithParam<Centring> {};

TEST_P(HelpLineCentring, SpacesAlternateFromTheEnd)
{
	const Centring c = GetParam();
	MachineFixture f;
	Presentation &p = f.presentation();
	f.kit().setMode(c.mode);
	drawTextWindow(p);
	// Only the first `length` entries of the buffer belong to the line. It still holds the help
	// line after the drawing, which lets the padding be checked without reading pixels.
	const std::string line(p.lineBuffer.chars.begin(),
	                       p.lineBuffer.chars.begin() + p.lineBuffer.length);
	const std::string text = c.mode == 19 ? HELP_SHORT : HELP_LONG;
	EXPECT_EQ(p.lineBuffer.length, c.length);
	EXPECT_EQ(line, std::string(static_cast<size_t>(c.frontSpaces), ' ') + text +
	                    std::string(static_cast<size_t>(c.endSpaces), ' '));
}

// The line is one cell shorter than the screen is wide: 640 / 8 = 80 cells in mode 25, so 79. The
// 3 spaces missing there go end, front, end, which gives 2 and 1. Mode 19 needs an even 2 and
// splits them equally.
INSTANTIATE_TEST_SUITE_P(ScreenWidths, HelpLineCentring,
                         ::testing::Values(Centring{19, 1, 1, 39}, Centring{25, 2, 1, 79},
                                           Centring{26, 12, 11, 99}, Centring{27, 26, 25, 127}),
                         [](const ::testing::TestParamInfo<Centring> &param) {
	                         return "Mode" + std::to_string(param.param.mode);
                         });

TEST(TextWindowLayout, TheNarrowModesTakeTheShortHelpText)
{
	// The line pitch does not decide this: modes 6 and 14 have a pitch of 10 like these, yet take
	// the long text.
	const std::set<int> narrow = {4, 5, 13, 19, 20, 21, 22, 23};
	for (int mode : {4, 5, 6, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
		MachineFixture f;
		Presentation &p = f.presentation();
		f.kit().setMode(mode);
		drawTextWindow(p);
		const std::string line(p.lineBuffer.chars.begin(),
		                       p.lineBuffer.chars.begin() + p.lineBuffer.length);
		const char *text = narrow.count(mode) == 1 ? HELP_SHORT : HELP_LONG;
		EXPECT_THAT(line, HasSubstr(text)) << "mode " << mode << ": " << line;
	}
}

TEST(TextWindowLayout, HelpTextsAreTheSystemsOwn)
{
	EXPECT_EQ(std::string(HELP_SHORT), "Use \x19 & \x18 to scroll. [Esc] when done.");
	// The padding expected by HelpLineCentring rests on these lengths: 37 + 2 = 39 and 76 + 3 =
	// 79.
	EXPECT_EQ(std::string(HELP_SHORT).size(), 37u);
	EXPECT_EQ(std::string(HELP_LONG).size(), 76u);
}

// The elements as drawn over a picture in colour 1.
test::RunResult presentWindow(const WindowRecord &w, uint8_t mode = 25, int width = 640,
                              int height = 480)
{
	PackageBuilder b;
	b.header(mode, width, height)
	    .solidRows(1, width, height)
	    .byte(2)
	    .window(w)
	    .text("Hello\r\n")
	    .endOfText()
	    .byte(0);
	test::RunOptions options;
	// Esc leaves the window so that the run can finish. Snapshot 0 still shows the window, which
	// is why the tests below read that one.
	options.script = "key Esc\n";
	return test::presentInProcess(b.bytes, options);
}

TEST(TextWindowScreen, FramedWindowWithTopBand)
{
	const WindowRecord w{.framed = 1,
	                     .helpPlacement = 1,
	                     .left = 100,
	                     .top = 100,
	                     .right = 500,
	                     .bottom = 300,
	                     .windowColor = 7,
	                     .textColor = 4,
	                     .helpBandColor = 2,
	                     .helpTextColor = 14,
	                     .frameColor = 5,
	                     .shadowColor = 8};
	const auto run = presentWindow(w);
	ASSERT_EQ(run.status, 0);
	ASSERT_GE(run.snapshots.size(), 2u);
	const test::Snapshot &s = run.snapshots[0];
	ASSERT_FALSE(s.text);
	// Band rows 0 to 16 across the screen, the help line centred in it.
	EXPECT_EQ(s.pixel(0, 0), 2);
	// The band is one row deeper than the 16-row line, so row 16 still has its colour and row 17
	// is picture again.
	EXPECT_EQ(s.pixel(639, 16), 2);
	EXPECT_EQ(s.pixel(639, 17), 1);
	EXPECT_EQ(test::readDrawnText(s, 4, 15, 16, 14), std::string(" ") + HELP_LONG);
	// Shadow on the right and bottom edges, face, frame outline.
	EXPECT_TRUE(s.allPixels(493, 500, 108, 300, 8));
	// The shadow is 8 pixels thick and starts 8 pixels in from the window's corner, at 100 + 8 =
	// 108. That leaves the face columns 100 to 492 and rows 100 to 292, with the frame 3 pixels
	// inside: 103, 489 and 289.
	EXPECT_TRUE(s.allPixels(108, 500, 293, 300, 8));
	EXPECT_EQ(s.pixel(100, 100), 7);
	EXPECT_TRUE(s.allPixels(103, 489, 103, 103, 5));
	EXPECT_TRUE(s.allPixels(103, 103, 103, 289, 5));
	EXPECT_TRUE(s.allPixels(489, 489, 103, 289, 5));
	EXPECT_EQ(s.pixel(104, 104), 7);
	EXPECT_EQ(s.pixel(501, 150), 1);
	// Column 108 and bottom row 124 are the first slot that the framed layout case expects for
	// this same rectangle.
	EXPECT_EQ(test::readDrawnText(s, 108, 124, 16, 4), "Hello");
}

TEST(TextWindowScreen, BottomBandAndPlacementsWithoutABand)
{
	// Fields not named keep the record's defaults, which put the window at column 4 and row 227,
	// down to row 470.
	WindowRecord w{.helpPlacement = 2, .windowColor = 7, .helpBandColor = 3, .helpTextColor = 15};
	const auto bottom = presentWindow(w);
	ASSERT_EQ(bottom.status, 0);
	const test::Snapshot &s = bottom.snapshots[0];
	EXPECT_EQ(s.pixel(0, 462), 1);
	// The band takes the last 17 rows, 480 - 17 = 463 onwards. It is checked in the columns left
	// of 4 and right of 636, where the window cannot cover it.
	EXPECT_TRUE(s.allPixels(0, 3, 463, 479, 3));
	EXPECT_TRUE(s.allPixels(637, 639, 463, 479, 3));
	// The window drawn after the band covers it where they overlap.
	EXPECT_EQ(s.pixel(300, 470), 7);
	EXPECT_EQ(s.pixel(639, 479), 3);
	// The help text's cells end on row 478; below the window they show.
	EXPECT_EQ(s.pixel(0, 478), 3);
	bool textBelowWindow = false;
	// The cells span rows 463 to 478 and the window hides them down to 470, so only their lower
	// half can show. One pixel in the text colour is enough, as whole characters can't be read
	// there.
	for (int y = 471; y <= 478; ++y)
		for (int x = 4; x < 640; ++x)
			textBelowWindow = textBelowWindow || s.pixel(x, y) == 15;
	EXPECT_TRUE(textBelowWindow);

	// Only 1 and 2 select a band. Other values, even far out of range, present normally and leave
	// the picture untouched outside the window.
	for (int placement : {0, 3, 200}) {
		w.helpPlacement = static_cast<uint8_t>(placement);
		const auto none = presentWindow(w);
		ASSERT_EQ(none.status, 0);
		EXPECT_TRUE(none.snapshots[0].allPixels(0, 639, 0, 226, 1)) << placement;
		EXPECT_TRUE(none.snapshots[0].allPixels(0, 3, 227, 479, 1)) << placement;
	}
}

TEST(TextWindowScreen, NarrowModeBandAtLineHeightTen)
{
	const WindowRecord w{.helpPlacement = 1,
	                     .left = 2,
	                     .top = 100,
	                     .right = 317,
	                     .bottom = 199,
	                     .windowColor = 7,
	                     .helpBandColor = 9,
	                     .helpTextColor = 15};
	const auto run = presentWindow(w, 19, 320, 200);
	ASSERT_EQ(run.status, 0);
	const test::Snapshot &s = run.snapshots[0];
	// At a pitch of 10 the band is again one row deeper than the line: rows 0 to 10.
	EXPECT_EQ(s.pixel(0, 10), 9);
	EXPECT_EQ(s.pixel(0, 11), 1);
	EXPECT_EQ(test::readDrawnText(s, 4, 9, 8, 15), std::string(" ") + HELP_SHORT);
}

} // namespace
} // namespace placard
