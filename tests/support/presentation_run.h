// Running a presentation for a test: in this process on a headless
// machine, or through the built player with a Package appended, and reading
// back the snapshots it saved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace placard::test {

struct Snapshot {
	bool text = false;
	int mode = 0;
	int width = 0;
	int height = 0;
	int cursorCol = 0;
	int cursorRow = 0;
	bool cursorOn = false;
	int beeps = 0;
	std::vector<uint8_t> palette; // graphics: 768 bytes
	std::vector<uint8_t> data;    // graphics: pixels; text: char, attr pairs

	uint8_t pixel(int x, int y) const { return data[static_cast<size_t>(y * width + x)]; }
	uint8_t ch(int col, int row) const
	{
		return data[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2)];
	}
	uint8_t attr(int col, int row) const
	{
		return data[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2 + 1)];
	}
	// Row `row` (1 to 25) of a text screen as characters.
	std::string row(int r) const;
	// Whether pixel values in a rectangle are all `value`.
	bool allPixels(int minx, int maxx, int miny, int maxy, uint8_t value) const;
};

struct RunResult {
	int status = -1;
	std::vector<Snapshot> snapshots;
	std::string errorOutput; // the player's standard error (process runs only)
	const Snapshot &last() const { return snapshots.back(); }
};

struct RunOptions {
	std::string script;                     // input script text
	std::map<std::string, std::string> env; // PLACARD_ADAPTER, PLACARD_MOUSE, ...
};

// A fresh folder under the test temp dir, removed at process exit.
std::filesystem::path scratchDir(const std::string &name);

std::vector<Snapshot> readSnapshots(const std::filesystem::path &dir);
Snapshot readSnapshot(const std::filesystem::path &file);

// The Package presented in this process (offset 0 in a memory file).
RunResult presentInProcess(const std::vector<uint8_t> &package, const RunOptions &options = {});

// The built player with the Package appended, run as its own process.
RunResult presentWithPlayer(const std::vector<uint8_t> &package, const RunOptions &options = {});

std::vector<uint8_t> readFileBytes(const std::filesystem::path &file);

} // namespace placard::test
