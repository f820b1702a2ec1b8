// `placard build`: a picture, a document and a page made into a Package, and
// the Package appended to a copy of the player.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_records.h"

namespace placard {

enum class WindowColor { Window, Text, HelpBand, HelpText, Frame, Shadow };
constexpr std::size_t WINDOW_COLOR_COUNT = 6;
// "--window-color", "--text-color", ...
const char *windowColorOption(std::size_t which);
// "window", "text", ... as announcement.json names them
const char *windowColorKey(std::size_t which);
// The window record's colour index in this role.
uint8_t windowColorOf(const TextWindowSpec &window, WindowColor role);

// "none", "top" and "bottom" for helpPlacement 0, 1 and 2, as --help-band
// and announcement.json name them; null for any other value.
const char *helpBandName(int placement);
// The helpPlacement of such a name; -1 for any other name.
int helpPlacementNamed(std::string_view name);

struct BuildOptions {
	std::optional<std::string> image;
	bool art = false;          // IMAGE is text art (ANSI, ASCII, NFO) whatever its name
	std::optional<int> artTop; // art: the first row shown, from 1
	std::string output;
	std::optional<int> mode;
	bool fit = false;
	bool crop = false;
	bool noUpscale = false;
	std::optional<std::string> position;   // center, top-left, ...
	std::optional<std::string> background; // a colour around the picture
	bool noDither = false;
	std::optional<std::string> dither; // floyd, ordered or none
	std::optional<std::string> document;
	std::optional<std::string> page;
	bool replace = false;
	std::optional<std::string> encoding; // utf-8, cp437 or auto (default)
	std::optional<bool> wrap;            // documents: wrap to the window (default, but not --from)
	bool keepTabs = false;               // documents: TAB shows as 5 spaces instead of stops of 8
	bool noReflow = false;               // documents: wrap lines without joining paragraphs
	bool keepLineEnds = false;           // pages: keep the CR LF after a line of 80 characters
	std::optional<std::string> window;   // "LEFT,TOP,RIGHT,BOTTOM"
	bool framed = false;
	std::optional<std::string> helpBand; // top, bottom or none
	std::array<std::optional<std::string>, WINDOW_COLOR_COUNT> colors;
	std::optional<std::string> pageColors;
	bool pageBlink = false;
	bool packageOnly = false;
	bool html = false;                // the web page instead of the announcement
	std::optional<std::string> title; // the web page's; default: the output's name
	bool force = false;
	std::optional<std::string> from; // a folder that `placard unpack` wrote
	std::optional<std::string> player;
	bool windows = false; // behind the Windows player that placard carries
};

struct BuildResult {
	std::vector<uint8_t> package;
	std::vector<uint8_t> file; // what is written: the player and the Package, the Package
	                           // alone, or the web page
	uint32_t packageOffset = 0;
	int mode = 0;
	int width = 0;
	int height = 0;
	int paletteEntries = 0;          // 0: none written
	std::vector<std::string> inputs; // the files read, which the output may not replace
};

using WarningSink = std::function<void(const std::string &)>;

// Makes the file without writing it. Throws ToolError (UsageError for bad
// options).
BuildResult buildAnnouncement(const BuildOptions &options, const WarningSink &warn);

// The whole command: builds and writes the output; returns the exit status.
void runBuild(const BuildOptions &options, const WarningSink &warn);

// The player that an announcement starts with, cut to its stamped length
// (an announcement given as the player loses its own Package): the file at
// `path` when given, else the Windows player that this placard carries
// (`windows`), else the player installed beside placard. Throws ToolError.
std::vector<uint8_t> readPlayer(const std::optional<std::string> &path, bool windows);

// The system that a program file is for, by its magic number ("Linux
// (ELF)", "Windows (PE)"); null when it is none the tool knows.
const char *programSystem(std::span<const uint8_t> file);

// Warns when a Windows announcement's name does not end in .exe, the only
// names that Windows runs.
void checkWindowsName(const std::string &output, const WarningSink &warn);

} // namespace placard
