// `placard build`: a picture, a document and a page made into a Package, and
// the Package appended to a copy of the player.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_records.h"
#include "tool/build/build_options.h"

namespace placard {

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

// A memo for BuildOptions::pictureMemo, empty.
std::shared_ptr<PictureMemo> makePictureMemo();

// Makes the file without writing it, from options that resolveBuildOptions
// has checked. Throws ToolError.
BuildResult buildAnnouncement(const ResolvedBuild &options, const WarningSink &warn);

// The whole command: builds and writes the output.
void runBuild(const ResolvedBuild &options, const WarningSink &warn);

} // namespace placard
