// `placard exe`: the Package of an announcement (or a bare Package) put
// behind the Windows player, as an announcement for Windows.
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
};

// Writes the output; throws ToolError.
void runExe(const ExeOptions &options, const std::function<void(const std::string &)> &warn);

} // namespace placard
