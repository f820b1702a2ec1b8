// Every command that takes an announcement, over every kind that placard
// makes (for Linux, Windows and DOS, the web page, the bare Package): each
// presents the same screens as the bare Package it was made from, and each
// refuses, with status 1 and one line, a file that holds no Package (a
// stranger's web page, a picture, a player alone, an empty file); play and
// render present such bytes as the player does, its report and status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "tool/players/embedded_players.h"

#ifdef PLACARD_TOOL_PATH

namespace fs = std::filesystem;

namespace placard {
namespace {

using test::slurp;

// Each file in a folder, by name, with its bytes.
std::map<std::string, std::string> folderContents(const fs::path &folder)
{
	std::map<std::string, std::string> files;
	if (fs::is_directory(folder))
		for (const fs::directory_entry &e : fs::directory_iterator(folder))
			files[e.path().filename().string()] = slurp(e.path());
	return files;
}

enum class Command { Exe, Dos, Html, Unpack, Preview, Record, Play, Render, Info, Verify };

constexpr Command COMMANDS[] = {Command::Exe,     Command::Dos,    Command::Html, Command::Unpack,
                                Command::Preview, Command::Record, Command::Play, Command::Render,
                                Command::Info,    Command::Verify};

const char *commandName(Command c)
{
	static constexpr const char *NAMES[] = {"exe",    "dos",  "html",   "unpack", "preview",
	                                        "record", "play", "render", "info",   "verify"};
	return NAMES[static_cast<int>(c)];
}

class AnnouncementKinds : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		dir = new fs::path(test::scratchDir("announcement-kinds"));
		const std::string picture = PLACARD_BINARY_DIR "/examples/picture.png";
		const std::string document = PLACARD_SOURCE_DIR "/examples/page.txt";
		const auto build = [&](std::vector<std::string> extra) {
			std::vector<std::string> args = {"build",  picture,  "--document",
			                                 document, "--page", document};
			args.insert(args.end(), extra.begin(), extra.end());
			ASSERT_EQ(run(args).status, 0);
		};
		build({"--package-only", "-o", "bare.pkg"});
		build({"-o", "linux"});
		kinds = new std::vector<std::string>{"bare.pkg", "linux"};
#ifdef PLACARD_WINDOWS_PLAYER_PATH
		build({"--windows", "-o", "win.exe"});
		kinds->push_back("win.exe");
#endif
#ifdef PLACARD_DOS_PLAYER_PATH
		build({"--dos", "-o", "DOS.EXE"});
		kinds->push_back("DOS.EXE");
#endif
		if (!embeddedPlayer(PlayerTarget::Web).empty()) {
			build({"--html", "-o", "page.html"});
			kinds->push_back("page.html");
		}
	}
	static void TearDownTestSuite()
	{
		delete kinds;
		delete dir;
	}

	static test::ProcessResult run(const std::vector<std::string> &args)
	{
		return test::runProcess(*dir, PLACARD_TOOL_PATH, args);
	}

	// Runs the command on `input`, its outputs named after `tag`; what it
	// made, for comparing, in `made`.
	static test::ProcessResult runCommand(Command c, const std::string &input,
	                                      const std::string &tag, std::string &made)
	{
		const fs::path out = *dir / ("out-" + tag);
		fs::remove_all(out);
		test::ProcessResult r;
		switch (c) {
		case Command::Exe:
		case Command::Dos:
			r = run({commandName(c), input, "-o", out.string() + (c == Command::Exe ? ".exe" : ""),
			         "--force"});
			made = slurp(out.string() + (c == Command::Exe ? ".exe" : ""));
			break;
		case Command::Html:
			r = run({"html", input, "-o", out.string(), "--title", "T", "--force"});
			made = slurp(out);
			break;
		case Command::Unpack: {
			r = run({"unpack", input, out.string()});
			auto files = folderContents(out);
			for (const auto &[name, bytes] : files)
				if (name != "announcement.json")
					made += name + ":" + bytes;
			break;
		}
		case Command::Preview:
			r = run({"preview", input, "-o", out.string(), "--force"});
			made = slurp(out);
			break;
		case Command::Record:
			r = run({"record", input, "-o", out.string() + ".gif", "--seconds", "2", "--force"});
			made = slurp(out.string() + ".gif");
			break;
		case Command::Play:
			r = run({"play", input, "--display", "headless"});
			made = std::to_string(r.status);
			break;
		case Command::Render:
			r = run({"render", input, "--snapshots", out.string()});
			for (const auto &[name, bytes] : folderContents(out))
				made += name + ":" + bytes;
			break;
		case Command::Info:
			r = run({"info", input, "--json"});
			if (r.status == 0) {
				const auto j = nlohmann::json::parse(r.out);
				made = j["packageSize"].dump() + " " + j["mode"].dump();
			}
			break;
		case Command::Verify:
			r = run({"verify", input});
			made = r.status == 0 ? "verified" : "";
			break;
		}
		return r;
	}

	static fs::path *dir;
	static std::vector<std::string> *kinds;
};

fs::path *AnnouncementKinds::dir = nullptr;
std::vector<std::string> *AnnouncementKinds::kinds = nullptr;

TEST_F(AnnouncementKinds, EveryCommandTakesEveryKind)
{
	for (const Command c : COMMANDS) {
		SCOPED_TRACE(commandName(c));
		if ((c == Command::Html && embeddedPlayer(PlayerTarget::Web).empty()) ||
		    (c == Command::Exe && embeddedPlayer(PlayerTarget::Windows).empty()) ||
		    (c == Command::Dos && embeddedPlayer(PlayerTarget::Dos).empty()))
			continue;
		std::string reference;
		const test::ProcessResult first = runCommand(c, "bare.pkg", "bare", reference);
		// Only verify refuses the bare Package: it runs behind no player.
		EXPECT_EQ(first.status, c == Command::Verify ? 1 : c == Command::Play ? 3 : 0) << first.err;
		if (c != Command::Verify) {
			EXPECT_FALSE(reference.empty());
		}
		for (const std::string &kind : *kinds) {
			SCOPED_TRACE(kind);
			std::string made;
			const test::ProcessResult r = runCommand(c, kind, "kind", made);
			if (c == Command::Verify) {
				EXPECT_EQ(r.status, kind == "bare.pkg" ? 1 : 0) << r.out << r.err;
				continue;
			}
			EXPECT_EQ(r.status, first.status) << r.err;
			EXPECT_TRUE(made == reference) << "differs from what the bare Package gives";
		}
	}
}

TEST_F(AnnouncementKinds, WhatHoldsNoPackageIsRefusedInOneLine)
{
	const fs::path d = *dir;
	std::ofstream(d / "stranger.html") << "<!DOCTYPE html>\n<html><body>Hello</body></html>\n";
	std::ofstream(d / "empty");
	fs::copy_file(PLACARD_BINARY_DIR "/examples/picture.png", d / "picture.png",
	              fs::copy_options::overwrite_existing);
	fs::copy_file(PLACARD_PLAYER_PATH, d / "player", fs::copy_options::overwrite_existing);
	for (const char *input : {"stranger.html", "empty", "picture.png", "player"}) {
		SCOPED_TRACE(input);
		for (const Command c : COMMANDS) {
			SCOPED_TRACE(commandName(c));
			std::string made;
			const test::ProcessResult r = runCommand(c, input, "refused", made);
			EXPECT_EQ(r.status, 1) << r.err;
			// verify gives its report on standard output, play the player's
			// on its display.
			if (c == Command::Verify || c == Command::Play)
				continue;
			EXPECT_EQ(r.err.find("placard: "), 0u) << r.err;
			EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
			// Nothing was made of the wrong bytes; render shows the
			// player's report, as the player would.
			if (c != Command::Play && c != Command::Render && c != Command::Info) {
				EXPECT_TRUE(made.empty()) << made.size() << " bytes made";
			}
		}
	}
}

} // namespace
} // namespace placard

#endif
