// Files of the authoring tool: reading inputs whole, writing outputs so that
// they appear complete or not at all, and finding the player.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace placard {

// Throws ToolError naming the file.
std::vector<uint8_t> readFileBytes(const std::string &path);
std::string readTextFile(const std::string &path);

// Fails early when `path` exists and may not be replaced.
void checkOutputFree(const std::string &path, bool force);

// Writes `bytes` to a temporary file beside `path` and renames it into place
// when it is complete (mode 0755 when `executable`). On failure nothing is
// left behind.
void writeFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes,
                         bool executable, bool force);
void writeTextAtomically(const std::string &path, const std::string &text, bool force);

// The running program's own file.
std::string ownExecutablePath();

// The player that announcements carry: `override` when given, else beside
// this program, where `cmake --install` puts it, or in the build tree.
// Throws ToolError saying where it looked.
std::string findPlayer(const std::optional<std::string> &override);

} // namespace placard
