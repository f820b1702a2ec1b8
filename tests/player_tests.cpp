// The built player as its own process: its stamped Package offset, and a
// Package appended behind it presented through the headless display.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "package/package_offset.h"
#include "support/package_builder.h"
#include "support/presentation_run.h"

namespace placard {
namespace {

using test::PackageBuilder;
using test::RunResult;

TEST(Player, PackageOffsetIsTheLengthOfTheBuiltFile)
{
	const std::vector<uint8_t> player = test::readFileBytes(PLACARD_PLAYER_PATH);
	uint32_t offset = 0;
	ASSERT_TRUE(findPackageOffset(player.data(), player.size(), offset));
	EXPECT_EQ(offset, player.size());
}

std::vector<uint8_t> smallPresentation()
{
	PackageBuilder b;
	b.header(19, 320, 200)
	    .solidRows(1, 320, 200)
	    .byte(1)
	    .byte(1)
	    .byte(14)
	    .text("Hello")
	    .endOfText();
	return b.bytes;
}

TEST(Player, PresentsThePackageAppendedBehindIt)
{
	test::RunOptions options;
	options.script = "key a\nkey b\n";
	const RunResult r = test::presentWithPlayer(smallPresentation(), options);
	EXPECT_EQ(r.status, 0) << r.errorOutput;
	ASSERT_EQ(r.snapshots.size(), 3u);
	EXPECT_FALSE(r.snapshots[0].text);
	EXPECT_EQ(r.snapshots[0].pixel(319, 199), 1);
	EXPECT_EQ(r.snapshots[1].row(1).substr(0, 5), "Hello");
	EXPECT_EQ(r.snapshots[1].attr(1, 1), 0x1E);
	EXPECT_TRUE(r.snapshots[2].text);
}

TEST(Player, WithoutAPackageItReportsAndExitsWithOne)
{
	const RunResult r = test::presentWithPlayer({});
	EXPECT_EQ(r.status, 1);
	ASSERT_EQ(r.snapshots.size(), 1u);
	EXPECT_EQ(r.snapshots[0].row(2).substr(0, 51),
	          "Required video mode not supported by this computer.");
}

TEST(Player, BadSettingsAndScriptsAreErrorsBeforeAnythingIsShown)
{
	struct Case {
		std::map<std::string, std::string> env;
		std::string script;
		std::string message;
	} cases[] = {
	    {{{"PLACARD_ADAPTER", "hercules"}}, "", "PLACARD_ADAPTER"},
	    {{{"PLACARD_DISPLAY", "teletype"}}, "", "PLACARD_DISPLAY"},
	    {{{"PLACARD_MOUSE", "maybe"}}, "", "PLACARD_MOUSE"},
	    {{}, "key a\n# fine\njump 3\n", "line 3"},
	};
	for (const Case &c : cases) {
		test::RunOptions options;
		options.env = c.env;
		options.script = c.script;
		const RunResult r = test::presentWithPlayer(smallPresentation(), options);
		EXPECT_EQ(r.status, 2) << c.message;
		EXPECT_NE(r.errorOutput.find(c.message), std::string::npos) << r.errorOutput;
		EXPECT_TRUE(r.snapshots.empty()) << c.message;
	}
}

TEST(Player, AnEndedScriptIsReportedWithStatusThree)
{
	const RunResult r = test::presentWithPlayer(smallPresentation());
	EXPECT_EQ(r.status, 3);
	EXPECT_NE(r.errorOutput.find("input script ended while waiting for input"), std::string::npos);
	ASSERT_EQ(r.snapshots.size(), 1u);
}

} // namespace
} // namespace placard
