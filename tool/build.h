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
#include "tool/build_options.h"

namespace placard {

// The window record's colour index in this role.
uint8_t windowColorOf(const TextWindowSpec &window, WindowColor role);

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

// Makes the file without writing it, from options that resolveBuildOptions
// has checked. Throws ToolError.
BuildResult buildAnnouncement(const ResolvedBuild &options, const WarningSink &warn);

// The whole command: builds and writes the output.
void runBuild(const ResolvedBuild &options, const WarningSink &warn);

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

// `path` when given, else the DOS player that this placard carries.
// Throws ToolError.
std::vector<uint8_t> readDosPlayer(const std::optional<std::string> &path);

// Warns when a DOS announcement's name is not a DOS 8.3 name ending in
// .EXE, the only names under which DOS runs it.
void checkDosName(const std::string &output, const WarningSink &warn);

} // namespace placard
