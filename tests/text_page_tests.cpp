// The closing text page on the 80 x 25 text screen: colours, the console's
// output rules as the page uses them, the prompt and the hidden cursor.
#include "textpage/text_page.h"

#include <gtest/gtest.h>

#include <string>

#include "support/package_builder.h"
#include "support/presentation_run.h"

namespace placard {
namespace {

using test::PackageBuilder;
using test::RunResult;
using test::Snapshot;

const std::string PROMPT = "Press any key...";

// A picture, SectionCode 1 and a page with these colours and text. The
// script's first key leaves the picture, the page's wait is snapshotted,
// then a key ends it.
RunResult presentPage(uint8_t background, uint8_t foreground, const std::string &text,
                      const std::string &script = "key a\nsnap\nkey b\n")
{
	PackageBuilder b;
	b.header(19, 320, 200).solidRows(1, 320, 200).byte(1).byte(background).byte(foreground);
	b.text(text).endOfText().text("ignored");
	test::RunOptions options;
	options.script = script;
	return test::presentInProcess(b.bytes, options);
}

// The page as it waits for its key: the snapshot before the ending key.
const Snapshot &waiting(const RunResult &r)
{
	return r.snapshots.at(r.snapshots.size() - 2);
}

TEST(TextPage, EmptyPageShowsThePageColoursAndThePrompt)
{
	const RunResult r = presentPage(1, 14, "");
	ASSERT_EQ(r.status, 0);
	const Snapshot &s = waiting(r);
	ASSERT_TRUE(s.text);
	for (int row = 1; row <= 24; ++row)
		for (int col = 1; col <= 80; ++col) {
			ASSERT_EQ(s.ch(col, row), ' ');
			ASSERT_EQ(s.attr(col, row), 0x1E) << col << "," << row;
		}
	EXPECT_EQ(s.row(25), std::string(63, ' ') + PROMPT + " ");
	for (int col = 1; col <= 80; ++col)
		EXPECT_EQ(s.attr(col, 25), 0x07);
	EXPECT_EQ(s.cursorCol, 80);
	EXPECT_EQ(s.cursorRow, 25);
	EXPECT_FALSE(s.cursorOn);
	// The driver's end: cleared text screen, light grey on black.
	const Snapshot &end = r.last();
	EXPECT_TRUE(end.text);
	EXPECT_EQ(end.row(1), std::string(80, ' '));
	EXPECT_EQ(end.attr(1, 1), 0x07);
	EXPECT_EQ(end.cursorCol, 1);
	EXPECT_EQ(end.cursorRow, 1);
}

TEST(TextPage, OnlyTheLowBitsOfTheBackgroundAndBlinkFromTheTextColour)
{
	const RunResult r = presentPage(9, 30, "Hi");
	ASSERT_EQ(r.status, 0);
	const Snapshot &s = waiting(r);
	EXPECT_EQ(s.ch(1, 1), 'H');
	EXPECT_EQ(s.attr(1, 1), 0x80 | 0x10 | 0x0E); // blinking yellow on blue
	EXPECT_EQ(s.attr(80, 24), 0x9E);
}

TEST(TextPage, LineBreaksWrapAndScroll)
{
	// A row of exactly 80 characters, then CR LF: an empty row below it.
	const RunResult full = presentPage(0, 7, std::string(80, 'x') + "\r\nnext");
	EXPECT_EQ(waiting(full).row(1), std::string(80, 'x'));
	EXPECT_EQ(waiting(full).row(2), std::string(80, ' '));
	EXPECT_EQ(waiting(full).row(3).substr(0, 4), "next");

	// LF alone steps down in the same column.
	const RunResult stairs = presentPage(0, 7, "ab\ncd\nef");
	EXPECT_EQ(waiting(stairs).row(1).substr(0, 6), "ab    ");
	EXPECT_EQ(waiting(stairs).row(2).substr(0, 6), "  cd  ");
	EXPECT_EQ(waiting(stairs).row(3).substr(0, 6), "    ef");

	// 27 lines: the first two scroll away, rows brought in take the page
	// colours, also around the prompt on row 25.
	std::string lines;
	for (int i = 1; i <= 27; ++i)
		lines += "row " + std::to_string(i) + (i < 27 ? "\r\n" : "");
	const RunResult scrolled = presentPage(2, 15, lines);
	const Snapshot &s = waiting(scrolled);
	EXPECT_EQ(s.row(1).substr(0, 6), "row 3 ");
	EXPECT_EQ(s.row(25).substr(0, 6), "row 27");
	EXPECT_EQ(s.row(25).substr(63, 16), PROMPT);
	EXPECT_EQ(s.attr(10, 25), 0x2F);
	EXPECT_EQ(s.attr(64, 25), 0x07);
}

TEST(TextPage, ACharacterInTheLastCellScrollsAtOnce)
{
	std::string text;
	for (int i = 0; i < 24; ++i)
		text += "\r\n";
	text += std::string(79, '.') + "!";
	const RunResult r = presentPage(0, 7, text);
	const Snapshot &s = waiting(r);
	EXPECT_EQ(s.row(24), std::string(79, '.') + "!");
	EXPECT_EQ(s.row(25).substr(0, 63), std::string(63, ' '));
}

TEST(TextPage, ControlBytes)
{
	// BS in column 1 does nothing; BS later steps back without erasing; BEL
	// beeps in place; TAB and form feed are glyphs.
	const RunResult r = presentPage(0, 7,
	                                std::string("\bA\x07"
	                                            "B\bC\tD\x0c"));
	const Snapshot &s = waiting(r);
	EXPECT_EQ(s.row(1).substr(0, 5), std::string("AC\tD\x0c"));
	EXPECT_EQ(s.beeps, 1);
}

TEST(TextPage, KeysTypedAheadDoNotEndThePage)
{
	// Two keys wait as the picture's wait ends: it takes one, the page's
	// wait drains the other.
	const RunResult r = presentPage(0, 7, "page", "key a\n+0 key b\nsnap\nkey c\n");
	ASSERT_EQ(r.status, 0);
	ASSERT_EQ(r.snapshots.size(), 4u);
	EXPECT_EQ(r.snapshots[2].row(1).substr(0, 4), "page");
	EXPECT_FALSE(r.snapshots[2].cursorOn);
}

TEST(TextPage, ClickEndsThePage)
{
	const RunResult r = presentPage(0, 7, "page", "key a\nsnap\npress middle\n");
	ASSERT_EQ(r.status, 0);
	EXPECT_EQ(r.snapshots.size(), 4u);
}

TEST(TextPage, CtrlBreakOnThePage)
{
	const RunResult r = presentPage(0, 7, "page", "key a\nsnap\nbreak\n");
	EXPECT_EQ(r.status, 255);
	const Snapshot &s = r.last();
	ASSERT_TRUE(s.text);
	// "^C" at the cursor after the prompt: the caret fills column 80 and
	// wraps, the line break scrolls once more.
	EXPECT_EQ(s.row(23).substr(63, 17), PROMPT + "^");
	EXPECT_EQ(s.row(24).substr(0, 2), "C ");
	EXPECT_EQ(s.cursorCol, 1);
	EXPECT_EQ(s.cursorRow, 25);
}

TEST(TextPage, APackageThatEndsInsideThePageEndsThePageThere)
{
	PackageBuilder b;
	b.header(19, 320, 200).solidRows(1, 320, 200).byte(1).byte(0).byte(7).text("cut sh");
	test::RunOptions options;
	options.script = "key a\nsnap\nkey b\n";
	const RunResult r = test::presentInProcess(b.bytes, options);
	ASSERT_EQ(r.status, 0);
	EXPECT_EQ(waiting(r).row(1).substr(0, 7), "cut sh ");
	EXPECT_EQ(waiting(r).row(25).substr(63, 16), PROMPT);
}

} // namespace
} // namespace placard
