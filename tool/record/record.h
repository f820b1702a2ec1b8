// `placard record`: a recording of the presentation for sharing, as a GIF,
// an MP4 or a WebM, made on the headless display with a virtual clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tool/package/package_reader.h"

namespace placard {

// The tour without a script: the picture (and the window) for 3 s, the
// document scrolled at a reading pace for at most `--seconds`, the page for
// 4 s, then the end.
constexpr uint64_t TOUR_PICTURE_POLLS = 300;
constexpr uint64_t TOUR_PAGE_POLLS = 400;
constexpr int TOUR_DEFAULT_SECONDS = 60;
constexpr int TOUR_LONGEST_SECONDS = 3600;
// The reading pace: a line that scrolls into view stays this many polls a
// character (25 characters a second, about 250 words a minute), and at
// least TOUR_SHORTEST_LINE_POLLS.
constexpr uint64_t TOUR_POLLS_PER_CHARACTER = 4;
constexpr uint64_t TOUR_SHORTEST_LINE_POLLS = 30;
constexpr int LONGEST_SCALE = 8;

// The input script of the tour of the Package that `info` describes.
std::string tourScript(const PackageInfo &info, int seconds);

struct RecordOptions {
	std::string file;
	std::string output; // .gif, .mp4 or .webm
	std::optional<uint32_t> offset;
	std::optional<std::string> adapter;
	bool noMouse = false;
	std::optional<std::string> script; // the input script; none: the tour
	std::optional<int> seconds;        // the tour's scrolling, at most
	std::optional<int> scale;          // the picture's pixels across
	bool force = false;
	bool quiet = false; // no progress bar and no summary line
};

// Records and writes the output. Returns the exit status: 0, or the
// presentation's own where it cannot be recorded (1 after the
// unsupported-mode report, which is printed). Throws ToolError.
int runRecord(const RecordOptions &options);

} // namespace placard
