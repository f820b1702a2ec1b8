// The viewer driven end to end by input scripts on the headless display:
// keys, mouse moves and buttons, and the leave test.
#include "viewer/text_viewer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/package_builder.h"
#include "support/presentation_run.h"
#include "support/screen_text.h"

namespace placard {
namespace {

using test::PackageBuilder;
using test::RunOptions;
using test::RunResult;
using test::Snapshot;
using test::WindowRecord;

constexpr uint8_t TEXT = 4;

// Numbered lines, each ended by CR LF, in an unframed window over the
// lower half of a 640 x 480 screen (15 visible lines in mode 25).
std::vector<uint8_t> numberedDocument(int lines, WindowRecord w = {})
{
	w.windowColor = 7;
	w.textColor = TEXT;
	PackageBuilder b;
	b.header(25, 640, 480).solidRows(1, 640, 480).byte(2).window(w);
	b.text(test::numberedLines(lines)).endOfText().byte(0);
	return b.bytes;
}

std::vector<uint8_t> fortyLines(WindowRecord w = {})
{
	return numberedDocument(40, w);
}

// Visible line i (1 to 15) of a page in that window.
std::string lineOf(const Snapshot &s, int i)
{
	return test::readDrawnText(s, 8, 227 + 16 * i, 16, TEXT);
}

RunResult run(const std::string &script, std::map<std::string, std::string> env = {},
              const std::vector<uint8_t> &package = fortyLines())
{
	RunOptions options;
	options.script = script;
	options.env = std::move(env);
	return test::presentInProcess(package, options);
}

TEST(TextViewer, KeysScrollTheDocument)
{
	// A snapshot is taken before the lines due at its poll, so each `snap`
	// shows what the key before it did.
	const RunResult r = run("key Down\nsnap\nkey Up\nsnap\nkey PgDn\nsnap\nkey PgUp\nsnap\n"
	                        "key End\nsnap\nkey Home\nsnap\nkey x\nsnap\nkey Esc\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 16u);
	EXPECT_EQ(lineOf(r.snapshots[0], 1), "Line 1");
	EXPECT_EQ(lineOf(r.snapshots[0], 15), "Line 15");
	EXPECT_EQ(lineOf(r.snapshots[1], 1), "Line 2");  // Down
	EXPECT_EQ(lineOf(r.snapshots[3], 1), "Line 1");  // Up
	EXPECT_EQ(lineOf(r.snapshots[5], 1), "Line 15"); // PgDn: the old last line is the new first
	EXPECT_EQ(lineOf(r.snapshots[7], 1), "Line 1");  // PgUp returns to the same page
	// End: lines 27 to 40, then the empty line after the final CR LF.
	EXPECT_EQ(lineOf(r.snapshots[9], 1), "Line 27");
	EXPECT_EQ(lineOf(r.snapshots[9], 14), "Line 40");
	EXPECT_EQ(lineOf(r.snapshots[9], 15), "");
	EXPECT_EQ(lineOf(r.snapshots[11], 1), "Line 1"); // Home
	EXPECT_EQ(lineOf(r.snapshots[13], 1), "Line 1"); // another key moves nothing
	EXPECT_TRUE(r.last().text);
}

TEST(TextViewer, PgDnThenPgUpInTheMiddleReturnsToTheSamePage)
{
	const RunResult r =
	    run("key Down\nkey Down\nkey Down\nkey PgDn\nsnap\nkey PgUp\nsnap\nkey Esc\n");
	ASSERT_EQ(r.status, 0);
	EXPECT_EQ(lineOf(r.snapshots[4], 1), "Line 18");
	EXPECT_EQ(lineOf(r.snapshots[6], 1), "Line 4");
}

TEST(TextViewer, EndOnAShortDocumentReturnsToTheTop)
{
	const RunResult r = run("key End\nsnap\nkey Esc\n", {}, numberedDocument(5));
	ASSERT_EQ(r.status, 0);
	EXPECT_EQ(lineOf(r.snapshots[1], 1), "Line 1");
	EXPECT_EQ(lineOf(r.snapshots[1], 5), "Line 5");
}

TEST(TextViewer, MouseMovesBeyondTheBandScrollOneLine)
{
	// 4 pixels stay within the rest band; the fifth scrolls, and the mouse
	// goes back to the rest position after the page.
	const RunResult r = run("move 0 4\nsnap\nmove 0 1\nsnap\nmove 0 5\nsnap\nmove 0 -5\nsnap\n"
	                        "move 17 -4\nsnap\nkey Esc\n");
	ASSERT_EQ(r.status, 0);
	EXPECT_EQ(lineOf(r.snapshots[1], 1), "Line 1");
	EXPECT_EQ(lineOf(r.snapshots[3], 1), "Line 2");
	EXPECT_EQ(lineOf(r.snapshots[5], 1), "Line 3");
	EXPECT_EQ(lineOf(r.snapshots[7], 1), "Line 2");
	EXPECT_EQ(lineOf(r.snapshots[9], 1), "Line 2"); // x is never looked at
}

TEST(TextViewer, HeldLeftButtonScrollsOneLinePerPassAndStopsAtTheEnd)
{
	const RunResult r = run("press left\n+30 release left\nsnap\npress left\n+1000 release left\n"
	                        "snap\nkey Up\nsnap\nkey Up\nsnap\nkey Esc\n");
	ASSERT_EQ(r.status, 0);
	// Thirty polls at a few polls per pass: several lines, not all of them.
	const std::string afterShortHold = lineOf(r.snapshots[2], 1);
	ASSERT_EQ(afterShortHold.rfind("Line ", 0), 0u) << afterShortHold;
	const int top = std::stoi(afterShortHold.substr(5));
	EXPECT_GT(top, 3);
	EXPECT_LT(top, 20);
	// Held long: the page's first line is the end of the document, a page of
	// blank strips, and no further.
	const Snapshot &atEnd = r.snapshots[5];
	for (int i = 1; i <= 15; ++i)
		EXPECT_EQ(lineOf(atEnd, i), "") << i;
	EXPECT_EQ(lineOf(r.snapshots[7], 1), ""); // the empty line after the final CR LF
	EXPECT_EQ(lineOf(r.snapshots[9], 1), "Line 40");
}

TEST(TextViewer, BothButtonsNeitherMoveNorLeave)
{
	const RunResult r = run("press left\n+0 press right\n+40 snap\nrelease left\n+0 release right\n"
	                        "snap\npress right\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 6u);
	EXPECT_FALSE(r.snapshots[2].text);
	EXPECT_EQ(lineOf(r.snapshots[1], 1), "Line 1");
	EXPECT_EQ(lineOf(r.snapshots[2], 1), "Line 1");
	EXPECT_EQ(lineOf(r.snapshots[3], 1), "Line 1");
	EXPECT_TRUE(r.last().text); // the right button alone leaves
}

TEST(TextViewer, EscFollowedByAnotherKeyDoesNotLeave)
{
	const RunResult r = run("key Esc\n+0 key a\nsnap\nkey Esc\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 4u);
	EXPECT_FALSE(r.snapshots[1].text);
	EXPECT_TRUE(r.last().text);
}

TEST(TextViewer, WithoutAMouseOnlyKeysCount)
{
	const RunResult r = run("move 0 50\npress left\nsnap\nrelease left\nkey Down\nsnap\nkey Esc\n",
	                        {{"PLACARD_MOUSE", "off"}});
	ASSERT_EQ(r.status, 0);
	EXPECT_EQ(lineOf(r.snapshots[2], 1), "Line 1");
	EXPECT_EQ(lineOf(r.snapshots[5], 1), "Line 2");
}

TEST(TextViewer, WindowWithNoVisibleLineStillLeaves)
{
	const WindowRecord w{.top = 227, .bottom = 240};
	for (const char *leave : {"key Esc\n", "press right\n"}) {
		const RunResult r = run(std::string("key Down\nsnap\n") + leave, {}, fortyLines(w));
		ASSERT_EQ(r.status, 0) << leave;
		const Snapshot &s = r.snapshots[1];
		EXPECT_TRUE(s.allPixels(4, 636, 227, 240, 7)) << leave;
		EXPECT_TRUE(r.last().text) << leave;
	}
}

} // namespace
} // namespace placard
