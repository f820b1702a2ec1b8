// The player files that an announcement starts with: found, read and
// checked to be a program for the system asked for, cut to their stamped
// length, and the names under which each system runs an announcement.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tool/common/warnings.h"

namespace placard {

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
// .EXE or .COM, the only names under which DOS runs it; throws UsageError
// for the name of a DOS device (CON, AUX, PRN, NUL, COM1 to COM9, LPT1 to
// LPT9, with any extension), under which DOS never runs it.
void checkDosName(const std::string &output, const WarningSink &warn);

// Warns when a DOS announcement's mode needs a VESA super VGA: the PCs with
// a CGA, an EGA or a plain VGA show only the unsupported-mode report.
void checkDosAdapter(int mode, const WarningSink &warn);

// The lines of `placard --version` after its first: each player that this
// placard carries or finds (Linux, Windows, DOS, the web page), with its
// size and SHA-256, as the first bytes of the announcements it makes.
std::string carriedPlayersReport();

} // namespace placard
