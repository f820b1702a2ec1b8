// `placard exe` and `placard dos`: the Package of an announcement (or a
// bare Package) put behind the Windows or the DOS player.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace placard {

struct ExeOptions {
	std::string input;
	std::string output;
	std::optional<uint32_t> offset; // where the Package begins in `input`
	std::optional<std::string> player;
	bool force = false;
	bool dos = false; // behind the DOS player instead (`placard dos`)
};

// Writes the output; throws ToolError.
void runExe(const ExeOptions &options, const std::function<void(const std::string &)> &warn);

} // namespace placard
