// The built player as its own process: its stamped Package offset, and a
// Package appended behind it presented through the headless display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "package/package_offset.h"
#include "support/package_builder.h"
#include "support/presentation_run.h"
#include "support/process.h"

namespace placard {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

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
		EXPECT_THAT(r.errorOutput, HasSubstr(c.message));
		EXPECT_TRUE(r.snapshots.empty()) << c.message;
	}
}

TEST(Player, AnEndedScriptIsReportedWithStatusThree)
{
	const RunResult r = test::presentWithPlayer(smallPresentation());
	EXPECT_EQ(r.status, 3);
	EXPECT_THAT(r.errorOutput, HasSubstr("input script ended while waiting for input"));
	ASSERT_EQ(r.snapshots.size(), 1u);
}

// What the headless run cannot do ends it with status 2 and one line that
// says why: a script too large to read (before anything is shown), a
// snapshot folder that is a dangling link, a snapshot that cannot be saved
// (a full disk, a read-only folder).
TEST(Player, ScriptsAndSnapshotsThatFailEndWithStatusTwo)
{
	const std::filesystem::path dir = test::scratchDir("player-fails");
	std::vector<uint8_t> announcement = test::readFileBytes(PLACARD_PLAYER_PATH);
	const std::vector<uint8_t> package = smallPresentation();
	announcement.insert(announcement.end(), package.begin(), package.end());
	const std::filesystem::path program = dir / "announcement";
	{
		std::ofstream out(program, std::ios::binary);
		out.write(reinterpret_cast<const char *>(announcement.data()),
		          static_cast<std::streamsize>(announcement.size()));
	}
	std::filesystem::permissions(program, std::filesystem::perms::owner_all |
	                                          std::filesystem::perms::group_exec |
	                                          std::filesystem::perms::others_exec);
	{
		std::ofstream big(dir / "big-script", std::ios::binary);
		const std::string line(1023, '#');
		for (int i = 0; i < 17 * 1024; ++i)
			big << line << '\n';
	}
	std::ofstream(dir / "script") << "key a\nkey b\n";
	std::filesystem::create_directory_symlink("missing", dir / "dangling");
	std::filesystem::create_directory(dir / "read-only");
	std::filesystem::permissions(dir / "read-only", std::filesystem::perms::owner_read |
	                                                    std::filesystem::perms::owner_exec |
	                                                    std::filesystem::perms::others_read |
	                                                    std::filesystem::perms::others_exec);
	struct Case {
		std::string input;
		std::string snapshots;
		std::string limitBlocks; // ulimit -f, in 512-byte blocks; empty: none
		std::string message;
	};
	const std::vector<Case> cases = {
	    {"/dev/zero", "shots", "", "input script /dev/zero: larger than 16777216 bytes (16 MiB)"},
	    {"big-script", "shots", "", "input script big-script: larger than 16777216 bytes"},
	    {"script", "dangling", "",
	     "snapshot folder dangling: cannot create it: it is a symbolic link to missing, which "
	     "does not exist"},
	    {"script", "shots", "4", "placard: snapshot 1: "},
	    {"script", "read-only", "",
	     "placard: snapshot 1: cannot create read-only/.0001.screen.part: Permission denied"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.input + " " + c.snapshots);
		std::filesystem::remove_all(dir / "shots");
		const std::string limit = c.limitBlocks.empty() ? "" : "ulimit -f " + c.limitBlocks + "; ";
		// Root writes into a read-only folder: run as nobody there.
		const std::string user = c.snapshots == "read-only" && geteuid() == 0
		                             ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
		                             : "";
		const test::ProcessResult r = test::runProcess(
		    dir, "/bin/sh",
		    {"-c", "trap '' XFSZ; " + limit + "exec " + user + "\"$0\"", program.string()},
		    {{"PLACARD_DISPLAY", "headless"},
		     {"PLACARD_INPUT", c.input},
		     {"PLACARD_SNAPSHOTS", c.snapshots}});
		EXPECT_EQ(r.status, 2);
		EXPECT_THAT(r.err, HasSubstr(c.message));
		EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
		if (c.limitBlocks.empty()) {
			EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "0001.screen"));
		}
	}
}

#ifdef PLACARD_FAULT_SHIM_PATH
// Wherever the memory runs out (every allocation above a limit fails), the
// player ends with status 2 and one line that says why: no crash, no
// uncaught exception. With too little memory left to make an exception
// (16 bytes) it ends as a failed program does, after one line too.
TEST(Player, RunningOutOfMemoryIsOneLineAndStatusTwo)
{
	for (const char *limit : {"16", "1000", "10000", "50000", "100000", "1000000"}) {
		SCOPED_TRACE(std::string("allocations up to ") + limit);
		test::RunOptions options;
		options.script = "key a\nkey b\n";
		options.env = {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH},
		               {"PLACARD_SHIM_MALLOC_LIMIT", limit}};
		const RunResult r = test::presentWithPlayer(smallPresentation(), options);
		if (std::string(limit) == "16") {
			EXPECT_EQ(r.status, 128 + SIGABRT) << r.errorOutput;
			EXPECT_EQ(r.errorOutput, "placard: internal error: out of memory\n");
			continue;
		}
		EXPECT_TRUE(r.status == 0 || r.status == 2) << r.status << "\n" << r.errorOutput;
		if (r.status == 2) {
			EXPECT_EQ(r.errorOutput.rfind("placard: ", 0), 0u) << r.errorOutput;
			EXPECT_EQ(std::count(r.errorOutput.begin(), r.errorOutput.end(), '\n'), 1)
			    << r.errorOutput;
		}
		EXPECT_THAT(r.errorOutput, Not(HasSubstr("internal error")));
	}
}
#endif

} // namespace
} // namespace placard
