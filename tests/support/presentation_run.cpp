// Running presentations for the tests and reading their snapshots back.
#include "support/presentation_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "display/display_factory.h"
#include "driver/driver.h"
#include "package/presentation.h"
#include "pc/machine.h"
#include "support/package_builder.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace placard::test {

// Runs a package in one of two ways and returns its exit status and snapshots. One way builds a
// machine inside the test process; the other appends the package to the player program and starts
// the result as a process. Both write the input script into a fresh scratch folder, run headless,
// and afterwards read back the numbered snapshot files.
std::string numberedLines(int n, std::string_view prefix)
{
	std::string s;
	for (int i = 1; i <= n; ++i) {
		s += prefix;
		s += std::to_string(i);
		s += "\r\n";
	}
	return s;
}

std::string Snapshot::row(int r) const
{
	std::string s;
	for (int c = 1; c <= 80; ++c)
		s += static_cast<char>(ch(c, r));
	return s;
}

// Both ends of each range are included, and an empty range counts as true.
bool Snapshot::allPixels(int minx, int maxx, int miny, int maxy, uint8_t value) const
{
	for (int y = miny; y <= maxy; ++y)
		for (int x = minx; x <= maxx; ++x)
			if (pixel(x, y) != value)
				return false;
	return true;
}

fs::path scratchDir(const std::string &name)
{
	static std::atomic<int> counter{0};
	const char *base = std::getenv("TMPDIR");
	// An empty TMPDIR is treated like an unset one. The process id keeps parallel test programs
	// apart and the counter keeps calls apart, giving for example /tmp/placard-test-123/run-0.
	fs::path dir = fs::path(base && *base ? base : "/tmp") /
	               ("placard-test-" + std::to_string(getpid())) /
	               (name + "-" + std::to_string(counter++));
	// A folder can remain from an earlier process that had the same id.
	fs::remove_all(dir);
	fs::create_directories(dir);
	// Made on the first call only and destroyed at normal exit, when it removes the folder shared
	// by all scratch folders of this process. The error code form keeps the destructor from
	// throwing.
	static const struct Cleanup {
		fs::path root;
		~Cleanup()
		{
			std::error_code ec;
			fs::remove_all(root, ec);
		}
	} cleanup{dir.parent_path()};
	return dir;
}

std::vector<uint8_t> readFileBytes(const fs::path &file)
{
	std::ifstream in(file, std::ios::binary);
	if (!in)
		throw std::runtime_error("cannot read " + file.string());
	return {std::istreambuf_iterator<char>(in), {}};
}

Snapshot readSnapshot(const fs::path &file)
{
	const std::vector<uint8_t> bytes = readFileBytes(file);
	Snapshot s;
	size_t eol = 0;
	// The header is one line of text, and everything after its newline is raw data that may itself
	// contain newline bytes.
	while (eol < bytes.size() && bytes[eol] != '\n')
		++eol;
	std::istringstream header(std::string(bytes.begin(), bytes.begin() + static_cast<long>(eol)));
	std::string magic, version, kind;
	header >> magic >> version >> kind;
	if (magic != "PLACARD-SCREEN" || version != "1")
		throw std::runtime_error("not a snapshot: " + file.string());
	size_t at = eol + 1;
	if (kind == "text") {
		std::string cursor;
		s.text = true;
		header >> s.mode >> s.width >> s.height >> s.cursorCol >> s.cursorRow >> cursor >> s.beeps;
		s.cursorOn = cursor == "on";
		s.data.assign(bytes.begin() + static_cast<long>(at), bytes.end());
		// 80 columns by 25 rows, at two bytes a cell, make 4000.
		if (s.data.size() != 4000)
			throw std::runtime_error("bad text snapshot size: " + file.string());
	} else {
		header >> s.mode >> s.width >> s.height >> s.beeps;
		// The palette takes 256 entries of 3 bytes, 768 in all, and the pixels follow at one byte
		// each.
		s.palette.assign(bytes.begin() + static_cast<long>(at),
		                 bytes.begin() + static_cast<long>(at + 768));
		s.data.assign(bytes.begin() + static_cast<long>(at + 768), bytes.end());
		if (s.data.size() != static_cast<size_t>(s.width * s.height))
			throw std::runtime_error("bad graphics snapshot size: " + file.string());
	}
	return s;
}

std::vector<Snapshot> readSnapshots(const fs::path &dir)
{
	std::vector<Snapshot> snaps;
	// Counting up from 0001.screen returns the snapshots in numerical order, and the first missing
	// number ends the list.
	for (int i = 1;; ++i) {
		char name[32];
		std::snprintf(name, sizeof name, "%04d.screen", i);
		if (!fs::exists(dir / name))
			break;
		snaps.push_back(readSnapshot(dir / name));
	}
	return snaps;
}

namespace {

void writeText(const fs::path &file, const std::string &text)
{
	std::ofstream out(file, std::ios::binary);
	out << text;
}

} // namespace

RunResult presentInProcess(const std::vector<uint8_t> &package, const RunOptions &options)
{
	const fs::path dir = scratchDir("run");
	const fs::path script = dir / "input.txt";
	const fs::path snaps = dir / "snapshots";
	writeText(script, options.script);

	std::map<std::string, std::string> env = options.env;
	// These are set after the caller's variables and so win over them.
	env["PLACARD_DISPLAY"] = "headless";
	env["PLACARD_INPUT"] = script.string();
	env["PLACARD_SNAPSHOTS"] = snaps.string();
	Settings settings;
	if (auto error = readSettings(settings, [&env](const char *name) -> const char * {
		    auto it = env.find(name);
		    return it == env.end() ? nullptr : it->second.c_str();
	    }))
		throw std::runtime_error(*error);
	std::string error;
	// The script must already be written, because making the display fails if it cannot be opened.
	auto display = makeHeadlessDisplay(settings, error);
	if (!display)
		throw std::runtime_error(error);

	ProgramImage image;
	image.path = "package";
	image.bytes = std::make_shared<const std::vector<uint8_t>>(package);
	Machine machine(settings, *display, image);
	RunResult result;
	result.status = machine.run([](GraphicsKit &kit, TextConsole &console) {
		auto p = std::make_unique<Presentation>(kit, console, 0);
		runPresentation(*p);
	});
	result.snapshots = readSnapshots(snaps);
	return result;
}

RunResult presentWithPlayer(const std::vector<uint8_t> &package, const RunOptions &options)
{
	const fs::path dir = scratchDir("player");
	const fs::path announcement = dir / "announcement";
	const fs::path script = dir / "input.txt";
	const fs::path snaps = dir / "snapshots";
	{
		// The braces close the output file before it is started, so that all bytes are on disk and
		// the file is no longer open for writing.
		std::vector<uint8_t> bytes = readFileBytes(PLACARD_PLAYER_PATH);
		bytes.insert(bytes.end(), package.begin(), package.end());
		std::ofstream out(announcement, std::ios::binary);
		out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
	}
	// A newly written file is not executable by default.
	fs::permissions(announcement, fs::perms::owner_all);
	writeText(script, options.script);

	std::map<std::string, std::string> env = {{"PLACARD_DISPLAY", "headless"},
	                                          {"PLACARD_INPUT", script.string()},
	                                          {"PLACARD_SNAPSHOTS", snaps.string()}};
	// Here the caller's variables come last and can replace the three above, unlike in
	// presentInProcess.
	for (const auto &[k, v] : options.env)
		env[k] = v;
	// The process gets only these variables, so settings in the tester's own environment cannot
	// affect the run.
	const ProcessResult process =
	    runProcess(dir, announcement.string(), {}, env, Environment::OnlyGiven);
	RunResult result;
	result.status = process.status;
	result.errorOutput = process.err;
	result.snapshots = readSnapshots(snaps);
	return result;
}

} // namespace placard::test
