// The authoring tool's files under careless use and hostile input: outputs
// that never destroy what they must not replace, and inputs read with a
// limit and only from where they may come.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>

#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "support/web_page_package.h"
#include "tool/common/files.h"
#include "tool/image/png_io.h"
#include "tool/players/embedded_players.h"
#include "tool/web/web_page.h"

#ifdef PLACARD_TOOL_PATH

namespace fs = std::filesystem;

namespace placard {
namespace {

using test::slurp;
using test::spit;

using ::testing::HasSubstr;
using ::testing::Not;

// A small picture of one colour and one of another, as PPM.
void writePicture(const fs::path &file, int w, int h, uint8_t level)
{
	std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
	s.append(static_cast<std::size_t>(w) * h * 3, static_cast<char>(level));
	spit(file, s);
}

// The files in `dir` whose names start with a dot: temporary ones.
std::vector<std::string> hidden(const fs::path &dir)
{
	std::vector<std::string> names;
	for (const auto &e : fs::directory_iterator(dir))
		if (e.path().filename().string()[0] == '.' &&
		    e.path().filename().string().rfind(".std", 0) != 0 && e.path().filename() != ".peak")
			names.push_back(e.path().filename().string());
	return names;
}

class ToolFiles : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir = test::scratchDir("files");
		writePicture(dir / "pic.ppm", 64, 48, 200);
		writePicture(dir / "other.ppm", 64, 48, 20);
		spit(dir / "doc.txt", "a document\nof two lines\n");
		spit(dir / "page.txt", "thanks\n");
	}
	test::ProcessResult placard(const std::vector<std::string> &args,
	                            const std::map<std::string, std::string> &env = {})
	{
		return test::runProcess(dir, PLACARD_TOOL_PATH, args, env);
	}
	// The same, with the tool's peak memory in KiB.
	test::ProcessResult placard(const std::vector<std::string> &args, long &peakKb,
	                            const std::map<std::string, std::string> &env = {})
	{
		std::vector<std::string> all = {(dir / ".peak").string(), PLACARD_TOOL_PATH};
		all.insert(all.end(), args.begin(), args.end());
		const test::ProcessResult r = test::runProcess(dir, PLACARD_PEAK_MEMORY_PATH, all, env);
		peakKb = std::stol("0" + slurp(dir / ".peak"));
		return r;
	}
	// An unpacked announcement with a document and a page, in `folder`.
	void unpacked(const std::string &folder)
	{
		ASSERT_EQ(placard({"build", "pic.ppm", "-o", "ann.pkg", "--package-only", "--document",
		                   "doc.txt", "--page", "page.txt"})
		              .status,
		          0);
		ASSERT_EQ(placard({"unpack", "ann.pkg", folder}).status, 0);
	}
	fs::path dir;
};

TEST_F(ToolFiles, OutputsThatAreNotRegularFilesAreNeverReplaced)
{
	ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
	fs::create_directory(dir / "folder");
	const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	const std::string sockPath = (dir / "sock").string();
	ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
	std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
	ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
	struct Case {
		const char *name;
		const char *kind;
	};
	std::vector<Case> cases = {{"fifo", "a FIFO"}, {"folder", "a folder"}, {"sock", "a socket"}};
	// A device node like /dev/null, made here (only root may).
	if (mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
		cases.push_back({"null", "a character device"});
	// Every command that writes a file: build, preview, and the web pages
	// where this build has the web player.
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "ann.pkg", "--package-only"}).status, 0);
	std::vector<std::vector<std::string>> commands = {
	    {"build", "pic.ppm", "--package-only", "-o"},
	    {"preview", "ann.pkg", "-o"},
	};
	if (!embeddedPlayer(PlayerTarget::Web).empty()) {
		commands.push_back({"build", "pic.ppm", "--html", "-o"});
		commands.push_back({"html", "ann.pkg", "-o"});
	}
	for (const Case &c : cases)
		for (const std::vector<std::string> &command : commands)
			for (const bool force : {false, true}) {
				std::vector<std::string> args = command;
				args.push_back(c.name);
				if (force)
					args.push_back("--force");
				SCOPED_TRACE(args[0] + " " + args[2] + " " + c.name + (force ? " --force" : ""));
				const test::ProcessResult r = placard(args);
				EXPECT_EQ(r.status, 1);
				EXPECT_THAT(r.err, HasSubstr(std::string(c.name) + ": is " + c.kind +
				                             "; the output must be a regular file"))
				    << r.err;
				const fs::file_status st = fs::symlink_status(dir / c.name);
				EXPECT_FALSE(fs::is_regular_file(st));
			}
	close(sock);
	EXPECT_TRUE(hidden(dir).empty());

	// Unpack writes only regular files too.
	fs::create_directory(dir / "parts");
	ASSERT_EQ(mkfifo((dir / "parts" / "picture.png").c_str(), 0644), 0);
	const test::ProcessResult r = placard({"unpack", "ann.pkg", "parts", "--force"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("picture.png: is a FIFO"));
	EXPECT_TRUE(fs::is_fifo(dir / "parts" / "picture.png"));
	EXPECT_FALSE(fs::exists(dir / "parts" / "announcement.json"));
}

TEST_F(ToolFiles, AnOutputThatIsAnInputIsRefusedEvenWithForce)
{
	fs::create_symlink("pic.ppm", dir / "link.ppm");
	fs::create_hard_link(dir / "doc.txt", dir / "doc-again.txt");
	fs::copy_file(PLACARD_PLAYER_PATH, dir / "player");
	const std::string picture = slurp(dir / "pic.ppm"), document = slurp(dir / "doc.txt");
	const std::string player = slurp(dir / "player");
	struct Case {
		std::vector<std::string> args;
		std::string input;
	};
	const std::vector<Case> cases = {
	    {{"pic.ppm", "-o", "pic.ppm"}, "pic.ppm"},
	    {{"pic.ppm", "-o", "./pic.ppm"}, "pic.ppm"},
	    {{"pic.ppm", "-o", "link.ppm"}, "pic.ppm"},
	    {{"pic.ppm", "--document", "doc.txt", "-o", "doc.txt"}, "doc.txt"},
	    {{"pic.ppm", "--document", "doc.txt", "-o", "doc-again.txt"}, "doc.txt"},
	    {{"pic.ppm", "--page", "page.txt", "-o", "page.txt"}, "page.txt"},
	    {{"pic.ppm", "--player", "player", "-o", "player"}, "player"},
	};
	for (const Case &c : cases) {
		std::vector<std::string> args = {"build"};
		args.insert(args.end(), c.args.begin(), c.args.end());
		args.push_back("--force");
		const test::ProcessResult r = placard(args);
		SCOPED_TRACE(args[args.size() - 2]);
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr("is the same file as the input " + c.input));
	}
	EXPECT_EQ(slurp(dir / "pic.ppm"), picture);
	EXPECT_EQ(slurp(dir / "doc.txt"), document);
	EXPECT_EQ(slurp(dir / "player"), player);

	// A file of the folder that build --from reads likewise.
	unpacked("parts");
	const std::string json = slurp(dir / "parts" / "announcement.json");
	const test::ProcessResult r =
	    placard({"build", "--from", "parts", "-o", "parts/document.txt", "--force"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("is the same file as the input"));
	EXPECT_EQ(
	    placard({"build", "--from", "parts", "-o", "parts/announcement.json", "--force"}).status,
	    1);
	EXPECT_EQ(slurp(dir / "parts" / "announcement.json"), json);
}

TEST_F(ToolFiles, ASymlinkGivenAsTheOutputIsReplacedItselfWithForce)
{
	spit(dir / "target", "keep");
	fs::create_symlink("target", dir / "out");
	EXPECT_EQ(placard({"build", "pic.ppm", "-o", "out", "--package-only"}).status, 1);
	EXPECT_TRUE(fs::is_symlink(dir / "out"));
	EXPECT_EQ(placard({"build", "pic.ppm", "-o", "out", "--package-only", "--force"}).status, 0);
	EXPECT_FALSE(fs::is_symlink(dir / "out"));
	EXPECT_EQ(slurp(dir / "target"), "keep");
}

// Two builds of different pictures to one new output at the same moment:
// one of them makes it, the other says it exists, and the output is the
// winner's. Also where the file system lacks RENAME_NOREPLACE (the name is
// made as a hard link), and hard links too (claimed by an exclusive create).
TEST_F(ToolFiles, OfTwoBuildsAtOnceWithoutForceOnlyOneWrites)
{
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "a.pkg", "--package-only"}).status, 0);
	ASSERT_EQ(placard({"build", "other.ppm", "-o", "b.pkg", "--package-only"}).status, 0);
	const std::string a = slurp(dir / "a.pkg"), b = slurp(dir / "b.pkg");
	ASSERT_NE(a, b);
	const std::string tool = PLACARD_TOOL_PATH;
	const std::string script =
	    "for i in $(seq 20); do rm -f out;"
	    " \"$0\" build pic.ppm -o out --package-only >/dev/null 2>&1 & p=$!;"
	    " \"$0\" build other.ppm -o out --package-only >/dev/null 2>&1; s2=$?; wait $p; s1=$?;"
	    " if [ \"$s1$s2\" = 01 ] && cmp -s out a.pkg; then :;"
	    " elif [ \"$s1$s2\" = 10 ] && cmp -s out b.pkg; then :;"
	    " else echo \"round $i: $s1 $s2\"; fi; done";
	struct FileSystem {
		std::string name;
		std::map<std::string, std::string> env;
		std::string move; // the call that gives the output its name
	};
	std::vector<FileSystem> systems = {{"this one", {}, ""}};
#ifdef PLACARD_FAULT_SHIM_PATH
	const std::string log = (dir / ".calls").string();
	systems.push_back({"with unnamed files",
	                   {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH}, {"PLACARD_SHIM_LOG", log}},
	                   "linkat "});
	systems.push_back({"without unnamed files",
	                   {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH},
	                    {"PLACARD_SHIM_LOG", log},
	                    {"PLACARD_SHIM_NO_TMPFILE", "1"}},
	                   "renameat2 "});
	systems.push_back({"without unnamed files and RENAME_NOREPLACE",
	                   {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH},
	                    {"PLACARD_SHIM_LOG", log},
	                    {"PLACARD_SHIM_NO_TMPFILE", "1"},
	                    {"PLACARD_SHIM_NO_NOREPLACE", "1"}},
	                   "link "});
	systems.push_back({"without unnamed files, RENAME_NOREPLACE and hard links",
	                   {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH},
	                    {"PLACARD_SHIM_LOG", log},
	                    {"PLACARD_SHIM_NO_TMPFILE", "1"},
	                    {"PLACARD_SHIM_NO_NOREPLACE", "1"},
	                    {"PLACARD_SHIM_NO_LINK", "1"}},
	                   "rename "});
#endif
	for (const FileSystem &system : systems) {
		SCOPED_TRACE(system.name);
		fs::remove(dir / ".calls");
		const test::ProcessResult r =
		    test::runProcess(dir, "/bin/sh", {"-c", script, tool}, system.env);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.out, "");
		if (!system.move.empty()) {
			const std::string calls = slurp(dir / ".calls");
			EXPECT_THAT(calls, HasSubstr(system.move));
			if (system.move != "renameat2 ") {
				EXPECT_THAT(calls, Not(HasSubstr("renameat2 ")));
			}
		}
	}
	fs::remove(dir / ".calls");
}

#ifdef PLACARD_FAULT_SHIM_PATH

// The calls that the tool makes on its files, as the shim logs them.
struct FileCall {
	std::string what;
	fs::path from; // absolute; the file flushed for fsync
	fs::path to;
};

std::vector<FileCall> fileCalls(const fs::path &log, const fs::path &base)
{
	std::vector<FileCall> calls;
	std::istringstream in(slurp(log));
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream words(line);
		FileCall c;
		std::string from, to;
		words >> c.what >> from >> to;
		c.from = (base / from).lexically_normal();
		if (!to.empty())
			c.to = (base / to).lexically_normal();
		calls.push_back(c);
	}
	return calls;
}

// What each output holds is on the disk before it takes its name, and the
// name after: the file (or the new folder) is flushed before it is moved
// into place, and the folder it is moved into after the move.
TEST_F(ToolFiles, AnOutputIsFlushedBeforeAndAfterItIsMovedIntoPlace)
{
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "ann.pkg", "--package-only", "--document",
	                   "doc.txt", "--page", "page.txt"})
	              .status,
	          0);
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "old.pkg", "--package-only"}).status, 0);
	fs::create_directory(dir / "existing");
	const std::vector<std::vector<std::string>> commands = {
	    {"build", "pic.ppm", "-o", "new.pkg", "--package-only"},
	    {"build", "other.ppm", "-o", "old.pkg", "--package-only", "--force"},
	    {"preview", "ann.pkg", "-o", "shot.png"},
	    {"unpack", "ann.pkg", "parts"},
	    {"unpack", "ann.pkg", "existing"},
	};
	const fs::path base = fs::canonical(dir);
	for (const std::vector<std::string> &command : commands) {
		SCOPED_TRACE(command[0] + " " + command[1] + " " + command[2]);
		fs::remove(dir / ".calls");
		const test::ProcessResult r = placard(
		    command, {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH}, {"PLACARD_SHIM_LOG", ".calls"}});
		ASSERT_EQ(r.status, 0) << r.err;
		const std::vector<FileCall> calls = fileCalls(dir / ".calls", base);
		std::size_t moves = 0, lastMove = 0;
		for (std::size_t i = 0; i < calls.size(); ++i) {
			if (calls[i].what == "fsync")
				continue;
			++moves;
			lastMove = i;
			// A file linked to a name of its own first is the one flushed
			// under its earlier name.
			fs::path from = calls[i].from;
			for (std::size_t k = i; k-- > 0;)
				if (calls[k].what == "linkat" && calls[k].to == from)
					from = calls[k].from;
			const auto flushed =
			    std::find_if(calls.begin(), calls.begin() + i, [&](const FileCall &c) {
				    return c.what == "fsync" && c.from == from;
			    });
			EXPECT_NE(flushed, calls.begin() + i) << calls[i].from << " moved unflushed";
		}
		ASSERT_GT(moves, 0u);
		for (std::size_t i = 0; i < calls.size(); ++i)
			if (calls[i].what != "fsync") {
				const fs::path folder = calls[i].to.parent_path();
				const auto flushed =
				    std::find_if(calls.begin() + lastMove, calls.end(), [&](const FileCall &c) {
					    return c.what == "fsync" && c.from == folder;
				    });
				EXPECT_NE(flushed, calls.end()) << folder << " not flushed after the move";
			}
		// Into a new folder the files are flushed in the temporary one that
		// is moved: every file there was flushed before.
		if (command[0] == "unpack" && command[2] == "parts")
			for (const auto &e : fs::directory_iterator(dir / command[2])) {
				const std::string name = "/" + e.path().filename().string();
				const bool flushed =
				    std::any_of(calls.begin(), calls.begin() + lastMove, [&](const FileCall &c) {
					    const std::string p = c.from.string();
					    return c.what == "fsync" && p.size() > name.size() &&
					           p.compare(p.size() - name.size(), name.size(), name) == 0;
				    });
				EXPECT_TRUE(flushed) << name;
			}
	}
	fs::remove(dir / ".calls");
}

// A picture of many colours, the same in every run: the colour quantizer
// has to work on it.
void writeNoise(const fs::path &file, int w, int h)
{
	std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
	uint32_t x = 12345;
	for (int i = 0; i < w * h * 3; ++i) {
		x = x * 1103515245u + 12345u;
		s.push_back(static_cast<char>(x >> 16));
	}
	spit(file, s);
}

// Wherever the memory runs out (every allocation above a limit fails), the
// tool ends with status 1 and says so in its last line: no crash, no
// uncaught exception, and nothing left behind.
TEST_F(ToolFiles, RunningOutOfMemoryIsOneLineAndStatusOne)
{
	writeNoise(dir / "noise.ppm", 640, 480);
	ASSERT_EQ(placard({"build", "noise.ppm", "-o", "ann.pkg", "--package-only", "--document",
	                   "doc.txt", "--page", "page.txt"})
	              .status,
	          0);
	// A small picture on a large screen: the screen is the large allocation.
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "small.pkg", "--package-only"}).status, 0);
	const std::vector<std::vector<std::string>> commands = {
	    {"build", "noise.ppm", "-o", "out", "--package-only"},
	    {"info", "ann.pkg", "--json"},
	    {"unpack", "ann.pkg", "out"},
	    {"unpack", "small.pkg", "out"},
	    {"preview", "ann.pkg", "-o", "out"},
	};
	for (const char *limit : {"1000", "30000", "300000", "1000000", "4000000", "16000000"})
		for (const std::vector<std::string> &command : commands) {
			SCOPED_TRACE(command[0] + " with allocations up to " + limit);
			const test::ProcessResult r = placard(command, {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH},
			                                                {"PLACARD_SHIM_MALLOC_LIMIT", limit}});
			EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
			if (r.status == 1) {
				EXPECT_THAT(r.err, HasSubstr("out of memory\n"));
				EXPECT_EQ(r.err.find("out of memory\n"), r.err.size() - 14) << r.err;
				EXPECT_FALSE(fs::exists(dir / "out"));
			}
			EXPECT_THAT(r.err, Not(HasSubstr("terminate")));
			EXPECT_TRUE(hidden(dir).empty());
			fs::remove_all(dir / "out");
		}
}

#endif

// Whether process `pid` has a file open in `folder`, named or not yet.
bool writesIn(pid_t pid, const fs::path &folder)
{
	std::error_code ec;
	const std::string prefix = fs::canonical(folder).string() + "/";
	for (const auto &e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
		const std::string target = fs::read_symlink(e.path(), ec).string();
		if (!ec && target.compare(0, prefix.size(), prefix) == 0)
			return true;
	}
	return false;
}

// SIGINT, SIGTERM or SIGHUP while the output is being written leaves no
// temporary file, and the signal still ends the program; the output is
// written unnamed until it is complete, so that even SIGKILL leaves nothing.
TEST_F(ToolFiles, ATerminatingSignalRemovesTheTemporaryFile)
{
	for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
		SCOPED_TRACE(strsignal(signal));
		const pid_t child = fork();
		if (child == 0) {
			// As a program started from a terminal has it, whatever this
			// test was started with (a background job ignores SIGINT).
			struct sigaction now {};
			sigaction(signal, nullptr, &now);
			if (now.sa_handler == SIG_IGN)
				::signal(signal, SIG_DFL);
			const std::vector<uint8_t> bytes(std::size_t(256) << 20, 7);
			try {
				writeFileAtomically((dir / "big").string(), bytes, false, false);
			} catch (...) {
			}
			_exit(0);
		}
		ASSERT_GT(child, 0);
		bool seen = false;
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!seen && std::chrono::steady_clock::now() < until) {
			seen = !hidden(dir).empty() || writesIn(child, dir);
			if (!seen)
				std::this_thread::sleep_for(std::chrono::microseconds(200));
		}
		EXPECT_TRUE(seen);
		kill(child, signal);
		int status = 0;
		waitpid(child, &status, 0);
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
		EXPECT_TRUE(hidden(dir).empty());
		EXPECT_FALSE(fs::exists(dir / "big"));
	}
}

// A named FIFO given as an input is refused at once by every command,
// where opening it would wait for a writer forever; a usage error is one of
// placard's lines too.
TEST_F(ToolFiles, AFifoAsAnInputIsRefusedAtOnce)
{
	ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
	unpacked("parts");
	ASSERT_EQ(fs::remove(dir / "parts" / "page.txt"), true);
	ASSERT_EQ(mkfifo((dir / "parts" / "page.txt").c_str(), 0644), 0);
	const std::vector<std::vector<std::string>> commands = {
	    {"info", "fifo"},
	    {"unpack", "fifo", "out"},
	    {"build", "fifo", "-o", "out"},
	    {"build", "pic.ppm", "--document", "fifo", "-o", "out"},
	    {"build", "--from", "parts", "-o", "out"},
	    {"exe", "fifo", "-o", "out.exe"},
	    {"render", "fifo", "--snapshots", "shots"},
	};
	for (const std::vector<std::string> &command : commands) {
		SCOPED_TRACE(command[0] + " " + command[1]);
		const auto started = std::chrono::steady_clock::now();
		std::vector<std::string> args = {"-c", "exec timeout 20 \"$@\"", "sh", PLACARD_TOOL_PATH};
		args.insert(args.end(), command.begin(), command.end());
		const test::ProcessResult r = test::runProcess(dir, "/bin/sh", args);
		EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr(": is a FIFO, not a file"));
		EXPECT_FALSE(fs::exists(dir / "out"));
	}
	const test::ProcessResult r = placard({"info", "ann.pkg", "--offset", "-1"});
	EXPECT_EQ(r.status, 2);
	EXPECT_EQ(r.err.rfind("placard: ", 0), 0u) << r.err;
	EXPECT_THAT(r.err, HasSubstr("--offset"));
}

#ifdef PLACARD_WINDOWS_PLAYER_PATH
// exe reads only the Package, to its end as the player reads it, and
// streams it: a gigabyte behind it is neither read into memory nor carried
// over. Bytes that begin with no video mode are refused.
TEST_F(ToolFiles, ExeReadsOnlyThePackageInLittleMemory)
{
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "ann.pkg", "--package-only"}).status, 0);
	const std::string package = slurp(dir / "ann.pkg");
	fs::copy_file(dir / "ann.pkg", dir / "huge.pkg");
	fs::resize_file(dir / "huge.pkg", std::uintmax_t(1) << 30); // a hole, taking no room
	long peakKb = 0;
	test::ProcessResult r = placard({"exe", "huge.pkg", "-o", "out.exe"}, peakKb);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_GT(peakKb, 0);
	EXPECT_LT(peakKb, 64 * 1024);
	const std::string exe = slurp(dir / "out.exe");
	EXPECT_EQ(exe.size(), fs::file_size(PLACARD_WINDOWS_PLAYER_PATH) + package.size());
	EXPECT_EQ(exe.substr(exe.size() - package.size()), package);

	// A first byte that is no video mode: no Package, and nothing is made
	// of it (the player would show only "Required video mode not
	// supported").
	for (const int mode : {0, 3, 255}) {
		SCOPED_TRACE(mode);
		std::string other = package;
		other[0] = static_cast<char>(mode);
		spit(dir / "other.pkg", other);
		r = placard({"exe", "other.pkg", "-o", "other.exe"});
		EXPECT_EQ(r.status, 1) << r.err;
		EXPECT_THAT(r.err, HasSubstr("other.pkg: neither an announcement nor a Package: its first "
		                             "byte, " +
		                             std::to_string(mode) + ", is not a video mode"));
		EXPECT_FALSE(fs::exists(dir / "other.exe"));
	}
}
#endif

// preview, record, render and play present from the file as it is mapped:
// of an announcement with 3 GB behind its Package they touch only the
// Package, and each stays under 64 MB.
// The sanitizers' shadow memory and quarantine come on top of the tool's own:
// there the bound only says that the 3 GB behind the Package are not held.
#if defined(PLACARD_SANITIZED_TESTS)
constexpr long PRESENTING_PEAK_KB = 256 * 1024;
#else
constexpr long PRESENTING_PEAK_KB = 64 * 1024;
#endif

TEST_F(ToolFiles, PresentingReadsOnlyThePackageInLittleMemory)
{
	ASSERT_EQ(
	    placard({"build", "pic.ppm", "-o", "ann", "--document", "doc.txt", "--page", "page.txt"})
	        .status,
	    0);
	fs::copy_file(dir / "ann", dir / "trailing");
	fs::resize_file(dir / "trailing", fs::file_size(dir / "ann") + (std::uintmax_t(3) << 30));
	const std::vector<std::vector<std::string>> commands = {
	    {"preview", "FILE", "-o", "shot.png", "--force"},
	    {"record", "FILE", "-o", "tour.gif", "--force"},
	    {"render", "FILE", "--snapshots", "shots"},
	    {"play", "FILE", "--display", "headless"},
	};
	for (std::vector<std::string> command : commands) {
		SCOPED_TRACE(command[0]);
		std::string outputs[2];
		for (int i = 0; i < 2; ++i) {
			command[1] = i == 0 ? "ann" : "trailing";
			fs::remove_all(dir / "shots");
			long peakKb = 0;
			const test::ProcessResult r = placard(command, peakKb);
			EXPECT_EQ(r.status, command[0] == "play" ? 3 : 0) << r.err;
			EXPECT_GT(peakKb, 0);
			EXPECT_LT(peakKb, PRESENTING_PEAK_KB) << command[1];
			outputs[i] = command[0] == "preview"  ? slurp(dir / "shot.png")
			             : command[0] == "record" ? slurp(dir / "tour.gif")
			                                      : r.out;
		}
		// What lies behind the Package changes nothing.
		EXPECT_EQ(outputs[0], outputs[1]);
	}
}

// A Package that is itself a gigabyte long (a picture whose rows of runs of
// 0 never end) is read, and written into a web page and behind the Windows
// player, a piece at a time: neither the file nor the output is ever in
// memory as a whole.
TEST_F(ToolFiles, AGigabytePackageIsInspectedAndPagedInLittleMemory)
{
	constexpr uintmax_t GIB = uintmax_t(1) << 30;
	// The sanitizers keep freed blocks aside (AddressSanitizer's quarantine
	// is 256 MB), so the bound there only says that the file is not held.
#if defined(PLACARD_SANITIZED_TESTS)
	constexpr long LIMIT_KB = 512 * 1024;
#else
	constexpr long LIMIT_KB = 64 * 1024;
#endif
	spit(dir / "long.pkg", std::string("\x0d\x01\x40\x00\xc8\x00", 6));
	fs::resize_file(dir / "long.pkg", GIB); // a hole of zeros: runs of 0
	long peakKb = 0;
	test::ProcessResult r = placard({"info", "long.pkg"}, peakKb);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.out, HasSubstr("PictureRows, " + std::to_string(GIB - 6) + " bytes"));
	EXPECT_GT(peakKb, 0);
	EXPECT_LT(peakKb, LIMIT_KB);
	if (!embeddedPlayer(PlayerTarget::Web).empty()) {
		r = placard({"html", "long.pkg", "-o", "long.html"}, peakKb);
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_LT(peakKb, LIMIT_KB);
		// Compressed, the gigabyte of zeros takes about a megabyte: the
		// header, then zeros, to the end of the Package.
		std::ifstream page(dir / "long.html", std::ios::binary);
		const std::string text(std::istreambuf_iterator<char>(page), {});
		EXPECT_LT(text.size(), GIB / 256);
		const std::size_t at = text.find("id=\"placard-package\">");
		ASSERT_NE(at, std::string::npos);
		const std::size_t from = at + 21;
		const std::vector<uint8_t> compressed = test::base64Decode(
		    std::string_view(text).substr(from, text.find("</script>", from) - from));
		uintmax_t size = 0;
		bool zeros = true;
		std::string head;
		EXPECT_TRUE(test::inflateRaw(compressed, [&](std::span<const uint8_t> piece) {
			const std::size_t first = std::min<std::size_t>(piece.size(), size < 6 ? 6 - size : 0);
			head.append(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(first));
			zeros = zeros && std::all_of(piece.begin() + static_cast<std::ptrdiff_t>(first),
			                             piece.end(), [](uint8_t b) { return b == 0; });
			size += piece.size();
		}));
		EXPECT_EQ(size, GIB);
		EXPECT_EQ(head, std::string("\x0d\x01\x40\x00\xc8\x00", 6));
		EXPECT_TRUE(zeros);

		// The page read back: its Package, which claims a gigabyte, is
		// inflated a piece at a time into a temporary file and read from
		// there as the bare Package is, and nothing is left in TMPDIR.
		fs::create_directory(dir / "tmp");
		const std::map<std::string, std::string> tmp = {{"TMPDIR", (dir / "tmp").string()}};
		r = placard({"verify", "long.html"}, peakKb, tmp);
		EXPECT_EQ(r.status, 1) << r.err;
		EXPECT_THAT(r.out, HasSubstr("long.html: player: the web page that this placard makes"));
		EXPECT_THAT(r.out, HasSubstr("long.html: Package: " + std::to_string(GIB) +
		                             " bytes, 1 "
		                             "problem (info --check), the first at " +
		                             std::to_string(GIB) + ": truncated in the PictureRows"));
		EXPECT_LT(peakKb, LIMIT_KB);
		r = placard({"info", "long.html"}, peakKb, tmp);
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_THAT(r.out, HasSubstr("PictureRows, " + std::to_string(GIB - 6) + " bytes"));
		EXPECT_LT(peakKb, LIMIT_KB);
#ifdef PLACARD_WINDOWS_PLAYER_PATH
		r = placard({"exe", "long.html", "-o", "page.exe"}, peakKb, tmp);
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_LT(peakKb, LIMIT_KB);
		EXPECT_EQ(fs::file_size(dir / "page.exe"),
		          fs::file_size(PLACARD_WINDOWS_PLAYER_PATH) + GIB);
		fs::remove(dir / "page.exe");
#endif
		// Damaged three quarters in, after most of the gigabyte: one line,
		// in as little memory, and nothing made or left behind.
		std::string damaged = text;
		damaged[from + (text.find("</script>", from) - from) * 3 / 4] = '*';
		spit(dir / "damaged.html", damaged);
		r = placard({"unpack", "damaged.html", "parts"}, peakKb, tmp);
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr("damaged.html: a web page, but not the web page that this "
		                             "placard makes: its Package is not base64 as placard writes "
		                             "it: the byte at offset "));
		EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
		EXPECT_LT(peakKb, LIMIT_KB);
		EXPECT_FALSE(fs::exists(dir / "parts"));
		EXPECT_TRUE(fs::is_empty(dir / "tmp"));
		fs::remove(dir / "long.html");
		fs::remove(dir / "damaged.html");
	}
#ifdef PLACARD_WINDOWS_PLAYER_PATH
	r = placard({"exe", "long.pkg", "-o", "long.exe"}, peakKb);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_LT(peakKb, LIMIT_KB);
	EXPECT_EQ(fs::file_size(dir / "long.exe"), fs::file_size(PLACARD_WINDOWS_PLAYER_PATH) + GIB);
	fs::remove(dir / "long.exe");
#endif
	fs::remove(dir / "long.pkg");
}

// A page whose Package's base64 or deflate stream is damaged is one line
// that says what and where, and nothing is made of it: no output, no
// temporary file.
TEST_F(ToolFiles, ADamagedPageIsOneLineAndLeavesNothing)
{
	if (embeddedPlayer(PlayerTarget::Web).empty())
		GTEST_SKIP() << "no web player in this build";
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "ann.html", "--html"}).status, 0);
	const std::string page = slurp(dir / "ann.html");
	const std::size_t from = page.find("id=\"placard-package\">") + 21;
	const std::size_t to = page.find("</script>", from);
	const std::string encoded = page.substr(from, to - from);
	std::vector<uint8_t> compressed = test::base64Decode(encoded);
	const auto with = [&](const std::string &package) {
		return page.substr(0, from) + package + page.substr(to);
	};
	std::string star = encoded;
	star[8] = '*';
	const std::vector<uint8_t> cut(compressed.begin(), compressed.begin() + 20);
	compressed.insert(compressed.end(), {'j', 'u', 'n', 'k'});
	const struct {
		std::string page, says;
	} cases[] = {
	    {with(star), "its Package is not base64 as placard writes it: the byte at offset " +
	                     std::to_string(from + 8) + " of the page, '*', is no base64 character"},
	    {with(base64Encode(cut)),
	     "its Package is not compressed as placard compresses it (damaged or cut short): the "
	     "stream is cut short: its base64 ends at offset " +
	         std::to_string(from + base64Encode(cut).size()) +
	         " of the page before the stream does"},
	    {with(base64Encode(compressed)),
	     "its Package is not compressed as placard compresses it (damaged or cut short): 4 bytes "
	     "follow the end of the stream, from compressed byte " +
	         std::to_string(compressed.size() - 4) + ", at offset " +
	         std::to_string(from + (compressed.size() - 4) / 3 * 4) + " of the page"},
	};
	fs::create_directory(dir / "tmp");
	std::vector<std::map<std::string, std::string>> systems = {
	    {{"TMPDIR", (dir / "tmp").string()}}};
#ifdef PLACARD_FAULT_SHIM_PATH
	systems.push_back({{"TMPDIR", (dir / "tmp").string()},
	                   {"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH},
	                   {"PLACARD_SHIM_NO_TMPFILE", "1"}});
#endif
	for (const auto &env : systems)
		for (const auto &c : cases) {
			SCOPED_TRACE(c.says + (env.size() > 1 ? " without O_TMPFILE" : ""));
			spit(dir / "bad.html", c.page);
			for (const std::vector<std::string> &command :
			     {std::vector<std::string>{"unpack", "bad.html", "parts"},
			      std::vector<std::string>{"exe", "bad.html", "-o", "bad.exe"},
			      std::vector<std::string>{"verify", "bad.html"}}) {
				const test::ProcessResult r = placard(command, env);
				EXPECT_EQ(r.status, 1) << command[0];
				EXPECT_EQ(r.err, "placard: bad.html: a web page, but not the web page that this "
				                 "placard makes: " +
				                     c.says + "\n")
				    << command[0];
			}
			EXPECT_FALSE(fs::exists(dir / "parts"));
			EXPECT_FALSE(fs::exists(dir / "bad.exe"));
			EXPECT_TRUE(hidden(dir).empty());
			EXPECT_TRUE(fs::is_empty(dir / "tmp"));
		}

	// A temporary file that cannot take the Package (a file size limit of
	// 1 KiB) is a failed write: one line, and nothing left.
	spit(dir / "long.txt", std::string(3000, 'x') + "\n");
	ASSERT_EQ(
	    placard({"build", "pic.ppm", "--document", "long.txt", "-o", "long.html", "--html"}).status,
	    0);
	for (const auto &env : systems) {
		const test::ProcessResult r = test::runProcess(
		    dir, "/bin/sh",
		    {"-c", "ulimit -f 1; exec \"$@\"", "sh", PLACARD_TOOL_PATH, "verify", "long.html"},
		    env);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err.rfind("placard: long.html: the web page's Package: cannot write it to a "
		                      "temporary file in ",
		                      0),
		          0u)
		    << r.err;
		EXPECT_THAT(r.err, HasSubstr("File too large"));
		EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
		EXPECT_TRUE(fs::is_empty(dir / "tmp"));
	}
}

// A file size limit (ulimit -f) is a failed write like a full disk: one
// line, status 1 and nothing left, on every way of writing.
TEST_F(ToolFiles, AFileSizeLimitIsOneLineAndLeavesNothing)
{
	const std::string limited = "ulimit -f 32; exec \"$@\"";
	std::vector<std::map<std::string, std::string>> systems = {{}};
#ifdef PLACARD_FAULT_SHIM_PATH
	systems.push_back({{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH}, {"PLACARD_SHIM_NO_TMPFILE", "1"}});
#endif
	for (const auto &env : systems)
		for (const std::vector<std::string> &command :
		     {std::vector<std::string>{"build", "pic.ppm", "-o", "ann"},
		      std::vector<std::string>{"build", "pic.ppm", "-o", "doc.txt", "--force"},
		      std::vector<std::string>{"unpack", "big.pkg", "parts"}}) {
			SCOPED_TRACE(command[0] + " " + command.back() +
			             (env.empty() ? "" : " without O_TMPFILE"));
			if (command[0] == "unpack") {
				spit(dir / "long.txt", std::string(30000, 'x') + "\n");
				ASSERT_EQ(placard({"build", "pic.ppm", "-o", "big.pkg", "--package-only",
				                   "--document", "long.txt", "--force"})
				              .status,
				          0);
			}
			const std::string before = slurp(dir / "doc.txt");
			std::vector<std::string> args = {"-c", limited, "sh", PLACARD_TOOL_PATH};
			args.insert(args.end(), command.begin(), command.end());
			const test::ProcessResult r = test::runProcess(dir, "/bin/sh", args, env);
			EXPECT_EQ(r.status, 1);
			EXPECT_THAT(r.err, HasSubstr("File too large"));
			EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
			EXPECT_TRUE(hidden(dir).empty());
			EXPECT_FALSE(fs::exists(dir / "ann"));
			EXPECT_FALSE(fs::exists(dir / "parts"));
			EXPECT_EQ(slurp(dir / "doc.txt"), before);
		}
}

#ifdef PLACARD_FAULT_SHIM_PATH
// Where the file system has no unnamed files, a temporary file that a
// SIGKILL left is removed by the next write of that output once it is a day
// old; younger ones, and other files, stay.
TEST_F(ToolFiles, StaleTemporaryFilesOfAnOutputAreRemoved)
{
	const auto aged = [&](const std::string &name, int hours) {
		spit(dir / name, "left");
		const auto when = fs::file_time_type::clock::now() - std::chrono::hours(hours);
		fs::last_write_time(dir / name, when);
	};
	aged(".out.pkg.Ab3xYz", 25);
	aged(".out.pkg.Qw9rTy", 1);
	aged(".out.pkg.toolong7", 48);
	aged(".other.pkg.Ab3xYz", 48);
	const test::ProcessResult r =
	    placard({"build", "pic.ppm", "-o", "out.pkg", "--package-only"},
	            {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH}, {"PLACARD_SHIM_NO_TMPFILE", "1"}});
	ASSERT_EQ(r.status, 0) << r.err;
	std::vector<std::string> left = hidden(dir);
	std::sort(left.begin(), left.end());
	EXPECT_EQ(left, (std::vector<std::string>{".other.pkg.Ab3xYz", ".out.pkg.Qw9rTy",
	                                          ".out.pkg.toolong7"}));
}
#endif

// A folder that unpack makes is as any other the user makes: by the umask.
TEST_F(ToolFiles, UnpackFoldersFollowTheUmask)
{
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "ann.pkg", "--package-only"}).status, 0);
	for (const auto &[mask, mode] :
	     {std::pair{"022", 0755}, std::pair{"077", 0700}, std::pair{"002", 0775}}) {
		SCOPED_TRACE(mask);
		const std::string folder = std::string("parts") + mask;
		const test::ProcessResult r =
		    test::runProcess(dir, "/bin/sh",
		                     {"-c", std::string("umask ") + mask + "; exec \"$@\"", "sh",
		                      PLACARD_TOOL_PATH, "unpack", "ann.pkg", folder});
		ASSERT_EQ(r.status, 0) << r.err;
		struct stat st {};
		ASSERT_EQ(::stat((dir / folder).c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode));
	}
}

// Unpacking that cannot be finished (here a file size limit in place of a
// full disk) leaves no folder and no partial files; into an existing folder
// it leaves what was there.
TEST_F(ToolFiles, AnUnpackThatFailsLeavesNothing)
{
	spit(dir / "doc.txt", std::string(30000, 'x') + "\n");
	ASSERT_EQ(
	    placard({"build", "pic.ppm", "-o", "ann.pkg", "--package-only", "--document", "doc.txt"})
	        .status,
	    0);
	// picture.png fits in 16 KiB, document.txt does not.
	const std::string limited = "trap '' XFSZ; ulimit -f 32; exec \"$@\"";
	test::ProcessResult r = test::runProcess(
	    dir, "/bin/sh", {"-c", limited, "sh", PLACARD_TOOL_PATH, "unpack", "ann.pkg", "parts"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("document.txt: cannot write the file (File too large)"));
	EXPECT_FALSE(fs::exists(dir / "parts"));
	EXPECT_TRUE(hidden(dir).empty());

	fs::create_directory(dir / "kept");
	spit(dir / "kept" / "notes", "mine");
	r = test::runProcess(dir, "/bin/sh",
	                     {"-c", limited, "sh", PLACARD_TOOL_PATH, "unpack", "ann.pkg", "kept"});
	EXPECT_EQ(r.status, 1);
	const auto names = [](const fs::path &folder) {
		std::vector<std::string> left;
		for (const auto &e : fs::directory_iterator(folder))
			left.push_back(e.path().filename().string());
		return left;
	};
	EXPECT_EQ(names(dir / "kept"), std::vector<std::string>{"notes"});

#ifdef PLACARD_FAULT_SHIM_PATH
	// A move into place that fails once the others are done (the last file
	// into the existing folder, the new folder itself) takes back the ones
	// that were moved.
	struct Case {
		std::string folder;
		std::string failingMove;
		std::string message;
	};
	const std::vector<Case> cases = {
	    {"kept", "/announcement.json",
	     "announcement.json: cannot write the file (Input/output error)"},
	    {"parts", "parts", "parts: cannot make the folder (Input/output error)"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.folder);
		r = placard({"unpack", "ann.pkg", c.folder},
		            {{"LD_PRELOAD", PLACARD_FAULT_SHIM_PATH},
		             {"PLACARD_SHIM_FAIL_MOVE_TO", c.failingMove}});
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr(c.message));
		EXPECT_TRUE(hidden(dir).empty());
	}
	EXPECT_EQ(names(dir / "kept"), std::vector<std::string>{"notes"});
	EXPECT_FALSE(fs::exists(dir / "parts"));
#endif
}

// build --from takes only the files of its folder, and every number of
// announcement.json only in its field's range.
TEST_F(ToolFiles, AnnouncementJsonIsCheckedFieldByField)
{
	unpacked("parts");
	spit(dir / "secret.txt", "not for sending\n");
	fs::create_symlink("../secret.txt", dir / "parts" / "linked.txt");
	fs::create_directory(dir / "parts" / "sub");
	spit(dir / "parts" / "sub" / "doc.txt", "inside\n");
	const auto original = nlohmann::json::parse(slurp(dir / "parts" / "announcement.json"));
	struct Case {
		std::string pointer; // where in the JSON
		nlohmann::json value;
		std::string message; // empty: builds
	};
	const std::vector<Case> cases = {
	    {"/document", "/etc/passwd", "document \"/etc/passwd\" is an absolute path"},
	    {"/document", "../secret.txt", "document \"../secret.txt\" leads outside parts"},
	    {"/document", "sub/../../secret.txt", "leads outside parts"},
	    {"/document", "linked.txt", "document \"linked.txt\" leads outside parts (to "},
	    {"/document", "/dev/zero", "is an absolute path"},
	    {"/document", "sub/doc.txt", ""},
	    {"/page/file", "../secret.txt", "page.file \"../secret.txt\" leads outside parts"},
	    {"/picture", (dir / "pic.ppm").string(), "is an absolute path"},
	    {"/document", std::string("doc\0ument.txt", 12), "is not a file name"},
	    {"/window/left", -99999999999LL, "window.left -99999999999 is outside -32768 to 32767"},
	    {"/window/bottom", 32768, "window.bottom 32768 is outside -32768 to 32767"},
	    {"/window/top", 1.5, "window.top 1.5 is not a whole number from -32768 to 32767"},
	    {"/mode", 25.5, "mode 25.5 is not a whole number from 0 to 255"},
	    {"/mode", "25", "mode \"25\" is not a whole number"},
	    {"/mode", 4294967321LL, "mode 4294967321 is outside 0 to 255"},
	    {"/paletteCount", 256, "paletteCount 256 is outside 0 to 255"},
	    {"/window/colors/text", -1, "window.colors.text -1 is outside 0 to 255"},
	    {"/window/helpBand", 300, "window.helpBand 300 is outside 0 to 255"},
	    {"/page/background", 18446744073709551615ULL,
	     "page.background 18446744073709551615 is outside 0 to 255"},
	    {"/window/framed", "yes", "window.framed \"yes\" is not true or false"},
	    {"/window/framd", true,
	     "unknown key \"framd\" in window; the nearest known one is \"framed\""},
	    {"/pallete", nlohmann::json::array(),
	     "unknown key \"pallete\" in the top level; the nearest known one is \"palette\""},
	    {"/window/colors/txt", 3,
	     "unknown key \"txt\" in window.colors; the nearest known one "
	     "is \"text\""},
	    {"/page/blnk", true, "unknown key \"blnk\" in page; the nearest known one is \"blink\""},
	    {"/page/lineEnds", "crlf2", "page.lineEnds \"crlf2\" is not crlf, lf or cr"},
	    {"/documentLineEnds", nlohmann::json::array({"lf", 2}), "holds 2, which is not crlf"},
	    {"/documentLineEnds", "lf", ""},
	    {"/palette", nlohmann::json::array({nlohmann::json::array({1, 2})}),
	     "palette holds [1,2], which is not [red, green, blue]"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pointer + " " + c.value.dump());
		nlohmann::json j = original;
		j[nlohmann::json::json_pointer(c.pointer)] = c.value;
		spit(dir / "parts" / "announcement.json", j.dump());
		const test::ProcessResult r =
		    placard({"build", "--from", "parts", "-o", "out.pkg", "--package-only", "--force"});
		if (c.message.empty()) {
			EXPECT_EQ(r.status, 0) << r.err;
			continue;
		}
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr(c.message));
		EXPECT_THAT(r.err, Not(HasSubstr("not for sending")));
	}

	// A key given twice is refused, wherever it stands: parsers differ in
	// which of the two they take.
	for (const auto &[from, to, where] :
	     {std::tuple{"{", "{\"mode\": 13, ", "in the top level"},
	      std::tuple{"\"framed\":", "\"framed\": true, \"framed\":", "in \"window\""}}) {
		SCOPED_TRACE(to);
		std::string text = original.dump();
		text.replace(text.find(from), std::strlen(from), to);
		spit(dir / "parts" / "announcement.json", text);
		const test::ProcessResult r =
		    placard({"build", "--from", "parts", "-o", "out.pkg", "--package-only", "--force"});
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr(std::string("appears twice ") + where));
	}

	// Hostile sizes: a value nested far too deep is refused as it is read
	// (echoing it took the recursion past the stack), and a long value is
	// repeated as a short excerpt with its length, on one line.
	const std::string deep = std::string(200000, '[') + std::string(200000, ']');
	const std::string longName(1000000, 'a');
	const auto with = [&](const std::string &key, const nlohmann::json &value) {
		nlohmann::json j = original;
		j[key] = value;
		return j.dump();
	};
	for (const auto &[text, message] :
	     {std::pair{"{\"mode\": " + deep + "}", std::string("nested deeper than 16 levels")},
	      std::pair{"{\"mode\": " + std::string(17, '[') + "1" + std::string(17, ']') + "}",
	                std::string("nested deeper than 16 levels")},
	      std::pair{with("picture", longName), std::string("aaaa... (10000")},
	      std::pair{with("mode", longName), std::string("(1000002 characters)")},
	      std::pair{with(longName, 1), std::string("unknown key \"aaaa")},
	      std::pair{"{\"mode\": \"" + longName + "\x01\"}", std::string("not valid JSON")}}) {
		SCOPED_TRACE(message);
		spit(dir / "parts" / "announcement.json", text);
		const test::ProcessResult r =
		    placard({"build", "--from", "parts", "-o", "out.pkg", "--package-only", "--force"});
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr(message));
		EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 300);
		EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 300);
	}
}

// Inputs are read with a limit: a device is refused at once, and a file
// larger than its limit before it is read.
TEST_F(ToolFiles, InputsAreReadWithALimit)
{
	spit(dir / "big.txt", std::string(200000, 'x'));
	// An image file one byte over its limit (holes, taking no room).
	writePicture(dir / "huge.ppm", 64, 48, 200);
	fs::resize_file(dir / "huge.ppm", IMAGE_READ_LIMIT + 1);
	struct Case {
		std::vector<std::string> args;
		std::string message;
	};
	const std::vector<Case> cases = {
	    {{"huge.ppm"}, "huge.ppm: the file is larger than 268435456 bytes"},
	    {{"pic.ppm", "--document", "/dev/zero"}, "/dev/zero: is a character device, not a file"},
	    {{"pic.ppm", "--page", "/dev/zero"}, "/dev/zero: is a character device, not a file"},
	    {{"/dev/zero"}, "/dev/zero: is a character device, not a file"},
	    {{"."}, ".: is a folder, not a file"},
	    {{"pic.ppm", "--document", "big.txt"}, "big.txt: the file is larger than 164000 bytes"},
	};
	for (const Case &c : cases) {
		std::vector<std::string> args = {"build"};
		args.insert(args.end(), c.args.begin(), c.args.end());
		args.insert(args.end(), {"-o", "out", "--package-only"});
		const auto started = std::chrono::steady_clock::now();
		long peakKb = 0;
		const test::ProcessResult r = placard(args, peakKb);
		EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr(c.message));
		EXPECT_GT(peakKb, 0);
		EXPECT_LT(peakKb, 64 * 1024);
	}
	// A pipe that never ends is read to one byte past the limit.
	const test::ProcessResult r = test::runProcess(
	    dir, "/bin/bash",
	    {"-c", "exec \"$0\" .peak \"$1\" build pic.ppm --document <(yes) -o out --package-only",
	     PLACARD_PEAK_MEMORY_PATH, PLACARD_TOOL_PATH});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr(": the file is larger than 164000 bytes"));
	EXPECT_LT(std::stol("0" + slurp(dir / ".peak")), 64 * 1024);
	EXPECT_FALSE(fs::exists(dir / "out"));
}

// The image reader says in words what is wrong with an image, refuses a GIF
// without image data, and refuses too large a picture by its header,
// before decoding it.
TEST_F(ToolFiles, ImagesThatCannotBeUsedAreRefusedInPlainWords)
{
	IndexedImage small;
	small.width = 40;
	small.height = 30;
	small.pixels.assign(40 * 30, 1);
	small.palette = {{0, 0, 0}, {200, 100, 50}};
	const std::vector<uint8_t> png = encodeIndexedPng(small);
	const std::string pngText(png.begin(), png.end());
	spit(dir / "cut.png", pngText.substr(0, pngText.size() / 2));
	spit(dir / "noihdr.png", pngText.substr(0, 8) + pngText.substr(33));
	spit(dir / "text.png", "hello, not an image");
	spit(dir / "empty.png", "");
	// A header, a palette and a graphic control extension, then nothing.
	const std::string gif = std::string("GIF89a\x0a\x00\x0a\x00\x80\x00\x00", 13) +
	                        std::string("\x00\x00\x00\xff\xff\xff", 6) +
	                        std::string("\x21\xf9\x04\x00\x00\x00\x00\x00", 8);
	spit(dir / "noimage.gif", gif);
	spit(dir / "ended.gif", gif + "\x3b");
	fs::create_directory(dir / "folder.png");
	IndexedImage huge;
	huge.width = 8000;
	huge.height = 8000;
	huge.pixels.assign(std::size_t(8000) * 8000, 0);
	huge.palette = {{0, 0, 0}};
	const std::vector<uint8_t> hugePng = encodeIndexedPng(huge);
	spit(dir / "huge.png", std::string(hugePng.begin(), hugePng.end()));
	struct Case {
		std::string file;
		std::string message;
	};
	const std::vector<Case> cases = {
	    {"cut.png", "cut.png: the PNG ends early"},
	    {"noihdr.png", "noihdr.png: the PNG is damaged"},
	    {"text.png", "text.png: not a PNG, JPEG, WebP, HEIC, AVIF, SVG, GIF, BMP or TGA image"},
	    {"empty.png", "empty.png: the file is empty, not an image"},
	    {"noimage.gif", "noimage.gif: the GIF holds no image data"},
	    {"ended.gif", "ended.gif: the GIF holds no image data"},
	    {"missing.png", "missing.png: cannot open the file (No such file or directory)"},
	    {"folder.png", "folder.png: is a folder, not a file"},
	    {"huge.png", "huge.png: the image is 8000 x 8000, larger than mode 25's screen"},
	};
	for (const Case &c : cases) {
		long peakKb = 0;
		const test::ProcessResult r =
		    placard({"build", c.file, "-o", "out", "--package-only"}, peakKb);
		EXPECT_EQ(r.status, 1) << c.file;
		EXPECT_EQ(r.err.rfind("placard: " + c.message, 0), 0u) << r.err;
		EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
		// Nothing is decoded: far less than the 8000 x 8000 picture's 256 MB.
		EXPECT_LT(peakKb, 100 * 1024) << c.file;
	}
	EXPECT_FALSE(fs::exists(dir / "out"));
}

// info and unpack look at a large file without holding it in memory: 1 GiB
// of zeros, and a Package with 1 GiB of bytes behind it.
TEST_F(ToolFiles, ALargeFileIsInspectedInLittleMemory)
{
	constexpr uintmax_t GIB = uintmax_t(1) << 30;
	spit(dir / "zeros", "");
	fs::resize_file(dir / "zeros", GIB);
	ASSERT_EQ(placard({"build", "pic.ppm", "-o", "ann.pkg", "--package-only"}).status, 0);
	const uintmax_t package = fs::file_size(dir / "ann.pkg");
	fs::copy_file(dir / "ann.pkg", dir / "long");
	fs::resize_file(dir / "long", package + GIB);

	long peakKb = 0;
	test::ProcessResult r = placard({"info", "zeros"}, peakKb);
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("neither an announcement nor a Package"));
	EXPECT_GT(peakKb, 0);
	EXPECT_LT(peakKb, 64 * 1024);
	r = placard({"info", "long", "--json"}, peakKb);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.out, HasSubstr("\"trailingBytes\": " + std::to_string(GIB)));
	EXPECT_LT(peakKb, 64 * 1024);
	r = placard({"unpack", "long", "parts"}, peakKb);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_TRUE(fs::exists(dir / "parts" / "picture.png"));
	EXPECT_LT(peakKb, 64 * 1024);
	fs::remove(dir / "zeros");
	fs::remove(dir / "long");
}

} // namespace
} // namespace placard

#endif
