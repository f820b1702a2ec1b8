// The driver's order of sections, its waits and its failure paths, end to
// end on the headless display.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/package_builder.h"
#include "support/presentation_run.h"
#include "support/screen_text.h"

namespace placard {
namespace {

using test::PackageBuilder;
using test::RunResult;
using test::Snapshot;
using test::WindowRecord;

// Runs a presentation in this process on a Package built in memory and judges it by its exit
// status and the screens recorded on the way. A test puts the Package together with
// PackageBuilder, from the header and picture to section codes and texts, and scripts the keys and
// buttons. Small predicates then tell picture, window, page and end screen apart. The snapshot
// counts expected here come to one per script line reached that lacks +0, plus one at the end.
RunResult present(const std::vector<uint8_t> &package, const std::string &script,
                  std::map<std::string, std::string> env = {})
{
	test::RunOptions options;
	options.script = script;
	options.env = std::move(env);
	return test::presentInProcess(package, options);
}

// Leaves the Package at the end of the picture, so a caller appends a section code next; without
// one the run ends after the picture's wait. The default colour 1 is what isPicture looks for.
PackageBuilder picture(uint8_t mode = 19, int width = 320, int height = 200, uint8_t colour = 1)
{
	PackageBuilder b;
	b.header(mode, width, height).solidRows(colour, width, height);
	return b;
}

bool isPicture(const Snapshot &s)
{
	return !s.text && s.pixel(0, 0) == 1;
}

// The pictures under a window are solid 1, so a 7 at this point comes from the window's own
// colour.
bool isWindow(const Snapshot &s)
{
	return !s.text && s.pixel(100, 300) == 7;
}

bool isPage(const Snapshot &s, const std::string &text)
{
	// rfind from position 0 tests for a beginning. substr counts from 0, so the prompt stands in
	// columns 64 to 79 of row 25.
	return s.text && s.row(1).rfind(text, 0) == 0 && s.row(25).substr(63, 16) == "Press any key...";
}

bool isEnd(const Snapshot &s)
{
	return s.text && s.row(1) == std::string(80, ' ') && s.attr(1, 1) == 7 && s.cursorCol == 1 &&
	       s.cursorRow == 1 && s.cursorOn;
}

PackageBuilder &page(PackageBuilder &b, const std::string &text)
{
	return b.byte(0).byte(7).text(text).endOfText();
}

struct SectionCase {
	const char *name;
	std::vector<uint8_t> package;
	std::string script;
	std::vector<std::string> screens; // "picture", "window", "page", "end"
};

// With withPage set a page follows whatever the code says, so that a case such as WindowThenTwo
// shows the code, not a lack of data, ending the run.
std::vector<uint8_t> windowThen(int second, bool withPage)
{
	const WindowRecord w{.windowColor = 7};
	PackageBuilder b = picture(25, 640, 480);
	b.byte(2).window(w).text("doc\r\n").endOfText().byte(static_cast<uint8_t>(second));
	if (withPage)
		page(b, "closing");
	return b.bytes;
}

std::vector<uint8_t> pictureThen(int code, bool withPage)
{
	PackageBuilder b = picture();
	b.byte(static_cast<uint8_t>(code));
	if (withPage)
		page(b, "closing");
	return b.bytes;
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SectionCase &c, std::ostream *os)
{
	*os << c.name;
}

class SectionTable : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionTable, ScreensFollowTheCodes)
{
	const SectionCase &c = GetParam();
	const RunResult r = present(c.package, c.script);
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), c.screens.size());
	for (size_t i = 0; i < c.screens.size(); ++i) {
		const Snapshot &s = r.snapshots[i];
		const std::string &want = c.screens[i];
		if (want == "picture")
			EXPECT_TRUE(isPicture(s)) << i;
		else if (want == "window")
			EXPECT_TRUE(isWindow(s)) << i;
		else if (want == "page")
			EXPECT_TRUE(isPage(s, "closing")) << i;
		else
			EXPECT_TRUE(isEnd(s)) << i;
	}
}

// Code 1 leads to a closing page, after a picture as after a window. The other codes tried end the
// run: 0, 3 and 26 after a picture, 2 and 64 after a window, so a second window is not opened.
INSTANTIATE_TEST_SUITE_P(
    Codes, SectionTable,
    ::testing::Values(
        SectionCase{
            "WindowThenPage", windowThen(1, true), "key Esc\nkey a\n", {"window", "page", "end"}},
        SectionCase{"WindowThenTwo", windowThen(2, true), "key Esc\n", {"window", "end"}},
        SectionCase{"WindowThenOther", windowThen(64, false), "key Esc\n", {"window", "end"}},
        SectionCase{
            "PictureThenPage", pictureThen(1, true), "key a\nkey b\n", {"picture", "page", "end"}},
        SectionCase{"PictureThenZero", pictureThen(0, false), "key a\n", {"picture", "end"}},
        SectionCase{"PictureThenThree", pictureThen(3, true), "press left\n", {"picture", "end"}},
        SectionCase{"PictureThenEnd", pictureThen(26, true), "key a\n", {"picture", "end"}}),
    [](const ::testing::TestParamInfo<SectionCase> &param) {
	    return std::string(param.param.name);
    });

struct UnsupportedCase {
	const char *name;
	std::vector<uint8_t> package;
	const char *adapter;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UnsupportedCase &c, std::ostream *os)
{
	*os << c.name;
}

class UnsupportedMode : public ::testing::TestWithParam<UnsupportedCase> {};

TEST_P(UnsupportedMode, ShowsTheReportAndEnds)
{
	const UnsupportedCase &c = GetParam();
	const RunResult r = present(c.package, "key a\n", {{"PLACARD_ADAPTER", c.adapter}});
	EXPECT_EQ(r.status, 1);
	ASSERT_EQ(r.snapshots.size(), 1u); // nothing waited
	const Snapshot &s = r.last();
	ASSERT_TRUE(s.text);
	// The report starts with an empty line, so its two lines stand in rows 2 and 3 and the cursor
	// ends in row 4.
	EXPECT_EQ(s.row(1), std::string(80, ' '));
	EXPECT_EQ(s.row(2).substr(0, 52), "Required video mode not supported by this computer. ");
	EXPECT_EQ(s.row(3).substr(0, 16), "Program halted. ");
	EXPECT_EQ(s.cursorCol, 1);
	EXPECT_EQ(s.cursorRow, 4);
	EXPECT_EQ(s.attr(1, 2), 0x07);
}

// A mode is refused when the adapter lacks it, when its number is not a picture mode (3, 7, 30),
// and when an empty Package gives no mode at all.
INSTANTIATE_TEST_SUITE_P(
    Packages, UnsupportedMode,
    ::testing::Values(UnsupportedCase{"Empty", {}, "svga"},
                      UnsupportedCase{"SvgaModeOnVga", picture(25, 640, 480).bytes, "vga"},
                      UnsupportedCase{"VgaModeOnEga", picture(19).bytes, "ega"},
                      UnsupportedCase{"EgaModeOnCga", picture(13).bytes, "cga"},
                      UnsupportedCase{"PastTheLastMode", picture(30).bytes, "svga"},
                      UnsupportedCase{"NotAKitMode", picture(7).bytes, "svga"},
                      UnsupportedCase{"TextModeCode", picture(3).bytes, "svga"},
                      UnsupportedCase{"TextModeCodeOnCga", picture(3).bytes, "cga"}),
    [](const ::testing::TestParamInfo<UnsupportedCase> &param) {
	    return std::string(param.param.name);
    });

TEST(Driver, EachAdapterShowsItsOwnModes)
{
	// Mode 19 passes here on vga and is refused above on ega, so the outcome hangs on the pair of
	// mode and adapter.
	const struct {
		uint8_t mode;
		int width;
		int height;
		const char *adapter;
	} cases[] = {{4, 320, 200, "cga"},  {6, 640, 200, "cga"},  {16, 640, 350, "ega"},
	             {19, 320, 200, "vga"}, {23, 320, 480, "vga"}, {29, 1024, 768, "svga"}};
	for (const auto &c : cases) {
		const RunResult r = present(picture(c.mode, c.width, c.height).bytes, "key a\n",
		                            {{"PLACARD_ADAPTER", c.adapter}});
		EXPECT_EQ(r.status, 0) << int(c.mode);
		ASSERT_EQ(r.snapshots.size(), 2u) << int(c.mode);
		EXPECT_EQ(r.snapshots[0].mode, c.mode);
		EXPECT_EQ(r.snapshots[0].width, c.width);
		EXPECT_EQ(r.snapshots[0].height, c.height);
		EXPECT_TRUE(isPicture(r.snapshots[0])) << int(c.mode);
	}
}

TEST(Driver, AButtonHeldAtTheStartHoldsEverythingUntilReleased)
{
	// The button goes down before the picture is drawn. Snapshot 0 is the first snap, 1 precedes
	// the release and 2 is the second snap, where the picture has appeared.
	const RunResult r =
	    present(picture().bytes, "+0 press left\nsnap\nrelease left\nsnap\nkey a\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 5u);
	EXPECT_FALSE(r.snapshots[0].text);
	EXPECT_TRUE(r.snapshots[0].allPixels(0, 319, 0, 199, 0)); // mode set, no picture yet
	EXPECT_TRUE(isPicture(r.snapshots[2]));
}

TEST(Driver, KeysWaitingBeforeTheWaitAreDrained)
{
	// Typed before the picture was drawn: drained, the picture stays.
	const RunResult r = present(picture().bytes, "+0 key a\n+0 key b\nsnap\nkey c\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 3u);
	EXPECT_TRUE(isPicture(r.snapshots[0]));
	// Still the picture just before key c, so neither a nor b ended the wait.
	EXPECT_TRUE(isPicture(r.snapshots[1]));
}

TEST(Driver, AnExtendedKeyEndsAWaitAndItsSecondByteIsDrainedByTheNext)
{
	PackageBuilder b = picture();
	b.byte(1);
	page(b, "closing");
	// Down arrives as two bytes. The first ends the picture's wait; if the page's wait took the
	// second as a key, the snap would find the end screen instead of the page.
	const RunResult r = present(b.bytes, "key Down\nsnap\nkey a\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 4u);
	EXPECT_TRUE(isPage(r.snapshots[1], "closing"));
	EXPECT_TRUE(isPage(r.snapshots[2], "closing"));
}

TEST(Driver, BothButtonsEndAWaitButNotWithoutAMouse)
{
	const RunResult both = present(picture().bytes, "press left\n+0 press right\n");
	EXPECT_EQ(both.status, 0);
	EXPECT_EQ(both.snapshots.size(), 2u);

	// With the mouse off the left press changes nothing; it takes key a to end the wait.
	const RunResult noMouse =
	    present(picture().bytes, "press left\nsnap\nkey a\n", {{"PLACARD_MOUSE", "off"}});
	EXPECT_EQ(noMouse.status, 0);
	ASSERT_EQ(noMouse.snapshots.size(), 4u);
	EXPECT_TRUE(isPicture(noMouse.snapshots[1]));
}

TEST(Driver, AnEndedScriptEndsTheWaitWithStatusThree)
{
	const RunResult r = present(picture().bytes, "");
	// Status 3 sets a script that ran out apart from a normal end, and the picture is the last
	// screen.
	EXPECT_EQ(r.status, 3);
	ASSERT_EQ(r.snapshots.size(), 1u);
	EXPECT_TRUE(isPicture(r.snapshots[0]));
}

TEST(Driver, CtrlBreakOverThePictureDrawsNothing)
{
	const RunResult r = present(picture().bytes, "break\n");
	EXPECT_EQ(r.status, 255);
	ASSERT_EQ(r.snapshots.size(), 2u);
	EXPECT_TRUE(isPicture(r.snapshots[1]));
}

TEST(Driver, TruncatedWindowRecordWaitsOverThePictureAndEnds)
{
	PackageBuilder b = picture(25, 640, 480);
	b.byte(2).byte(0).byte(0).word(4).word(227); // 6 of the 16 bytes
	const RunResult r = present(b.bytes, "key a\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 2u);
	EXPECT_TRUE(isPicture(r.snapshots[0]));
	// With the record cut short no window is opened: the rows from 227 down keep the picture's
	// colour.
	EXPECT_TRUE(r.snapshots[0].allPixels(0, 639, 227, 479, 1)); // no window
	EXPECT_TRUE(isEnd(r.snapshots[1]));
}

TEST(Driver, DocumentWithoutEndMarkEndsAfterTheWindow)
{
	const WindowRecord w{.windowColor = 7};
	PackageBuilder b = picture(25, 640, 480);
	// The text runs to the end of the Package, so there is no next section code to read, and the
	// run ends normally with status 0.
	b.byte(2).window(w).text("no end mark\r\n");
	const RunResult r = present(b.bytes, "key Esc\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 2u);
	EXPECT_EQ(test::readDrawnText(r.snapshots[0], 8, 243, 16, 0), "no end mark");
	EXPECT_TRUE(isEnd(r.snapshots[1]));
}

TEST(Driver, PackageEndingRightAfterTheWindowRecordShowsAnEmptyWindow)
{
	const WindowRecord w{.windowColor = 7};
	PackageBuilder b = picture(25, 640, 480);
	b.byte(2).window(w);
	const RunResult r = present(b.bytes, "key Down\nkey Esc\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 3u);
	// Snapshot 1 follows Down and precedes Esc: with no lines to scroll, the inside stays solid 7.
	EXPECT_TRUE(r.snapshots[1].allPixels(4, 636, 227, 470, 7));
}

} // namespace
} // namespace placard
