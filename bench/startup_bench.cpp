// Start-up of a whole announcement process: a picture-only announcement
// presented headless, whose input script ends it at its first wait (fork,
// exec, loading, the presentation, exit), against a static program that
// only returns 0, started the same way in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

// Builds one runnable announcement, times whole child processes from spawn to exit and prints how
// their times compare. files() joins the player's bytes, the package from picturePackage() and an
// input script in a folder of its own. The benchmarks all start their program through
// runProcess(), so each carries the same cost of spawning and waiting. main() runs them first,
// then removes the folder and takes the times from the reporter.
extern char **environ;

namespace {

// Only printed beside the measured ratio; a slower start does not change the exit status.
constexpr double GOAL_RATIO = 1.5;

// A 320 x 200 picture in mode 19, two runs a row, no palette, then the end.
std::vector<char> picturePackage()
{
	// Width and height go high byte first: 320 is 1 and 64 (1 * 256 + 64), 200 is 0 and 200. The
	// cast is there because 200 does not fit a signed char and a braced list refuses to narrow it.
	std::vector<char> package = {19, 320 >> 8, 320 & 0xFF, 0, static_cast<char>(200), 0};
	// Runs of 255 and 65 pixels fill the 320 of a row. Six bytes of header, 200 rows of 4 bytes
	// and the closing 0 make 807 bytes.
	for (int y = 0; y < 200; ++y)
		package.insert(package.end(), {static_cast<char>(y), static_cast<char>(255),
		                               static_cast<char>(y + 1), 65});
	package.push_back(0);
	return package;
}

struct Files {
	std::filesystem::path folder;
	std::string announcement;
	std::string script;
	std::string error; // why they could not be made
};

const Files &files()
{
	// Made on the first call and kept, so no later call pays for it. The process id in the
	// folder's name keeps two benchmarks running at once apart.
	static const Files made = [] {
		Files f;
		std::error_code error;
		f.folder = std::filesystem::temp_directory_path(error) /
		           ("placard-startup-" + std::to_string(getpid()));
		std::filesystem::create_directories(f.folder, error);
		std::ifstream player(PLACARD_PLAYER_PATH, std::ios::binary);
		const std::vector<char> bytes((std::istreambuf_iterator<char>(player)), {});
		// A player that cannot be opened reads as no bytes, so this test covers a missing file as
		// well as an empty one.
		if (error || bytes.empty()) {
			f.error = std::string("cannot read the player ") + PLACARD_PLAYER_PATH;
			return f;
		}
		f.announcement = (f.folder / "announcement").string();
		f.script = (f.folder / "script.txt").string();
		std::ofstream out(f.announcement, std::ios::binary);
		const std::vector<char> package = picturePackage();
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		out.write(package.data(), static_cast<std::streamsize>(package.size()));
		std::ofstream(f.script) << "key a\n";
		// The flush brings out a failed write while it can still be reported, and chmod is needed
		// because a new stream file is not executable. `out` closes when the lambda returns,
		// before anything runs the file: Linux refuses to execute a file that is open for writing.
		if (!out.flush() || chmod(f.announcement.c_str(), 0755) != 0)
			f.error = "cannot write " + f.announcement;
		return f;
	}();
	return made;
}

// Starts `program` with `environment`, output to /dev/null, and waits for
// it; its exit status, or -1.
int runProcess(const std::string &program, std::vector<std::string> environment)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	// These pointers go into the strings of `environment`, a copy owned by this call, and must end
	// with a null. They replace the whole environment, so the child sees nothing of the
	// benchmark's own.
	std::vector<char *> env;
	for (std::string &e : environment)
		env.push_back(e.data());
	env.push_back(nullptr);
	std::string name = program;
	char *argv[] = {name.data(), nullptr};
	pid_t pid = 0;
	const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		return -1;
	int status = 0;
	// A child killed by a signal has no exit status; it gives -1, which no caller takes for the 0
	// of success.
	if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

void BM_announcementStartup(benchmark::State &state)
{
	const Files &f = files();
	if (!f.error.empty()) {
		state.SkipWithError(f.error.c_str());
		return;
	}
	const std::vector<std::string> environment = {"PLACARD_DISPLAY=headless",
	                                              "PLACARD_INPUT=" + f.script};
	for (auto _ : state) {
		const int status = runProcess(f.announcement, environment);
		if (status != 0) {
			state.SkipWithError(
			    ("the announcement ended with status " + std::to_string(status)).c_str());
			break;
		}
	}
}
// Real time, because the work happens in a child process whose processor time is not counted as
// this one's.
BENCHMARK(BM_announcementStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_staticProgramStartup(benchmark::State &state)
{
	for (auto _ : state) {
		if (runProcess(PLACARD_STATIC_BASELINE_PATH, {}) != 0) {
			state.SkipWithError("the static program did not return 0");
			break;
		}
	}
}
BENCHMARK(BM_staticProgramStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same program linked dynamically: the loader and libc alone, a floor
// that no player loading libc goes below.
void BM_dynamicProgramStartup(benchmark::State &state)
{
	for (auto _ : state) {
		if (runProcess(PLACARD_DYNAMIC_BASELINE_PATH, {}) != 0) {
			state.SkipWithError("the dynamic program did not return 0");
			break;
		}
	}
}
BENCHMARK(BM_dynamicProgramStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	placard::bench::RatioReporter reporter;
	if (!placard::bench::runBenchmarks(argc, argv, reporter))
		return 1;
	std::error_code ignored;
	std::filesystem::remove_all(files().folder, ignored);

	const double announcement = reporter.seconds("BM_announcementStartup");
	const double baseline = reporter.seconds("BM_staticProgramStartup");
	// Both times must be above zero, or there is nothing to divide. 1.2 ms against 0.8 ms would
	// print 1.50, just at the goal.
	if (announcement > 0 && baseline > 0) {
		std::printf("start-up: announcement %.2f ms, static program %.2f ms, "
		            "announcement / static program ratio: %.2f (goal %.1f at most)\n",
		            announcement * 1e3, baseline * 1e3, announcement / baseline, GOAL_RATIO);
		std::fflush(stdout);
	}
	const double dynamic = reporter.seconds("BM_dynamicProgramStartup");
	if (dynamic > 0 && baseline > 0) {
		std::printf("start-up floor: dynamic program %.2f ms, "
		            "dynamic program / static program ratio: %.2f\n",
		            dynamic * 1e3, dynamic / baseline);
		std::fflush(stdout);
	}
	return 0;
}
