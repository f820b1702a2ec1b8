// `placard studio`: the studio's page, which makes announcements in a
// browser with nothing installed, written out as this build carries it.
#pragma once

#include <span>
#include <string>

namespace placard {

struct StudioOptions {
	std::string output;
	bool force = false;
};

// The page this tool carries; empty when its build had no studio.
std::span<const unsigned char> studioPage();

// Writes the page; throws ToolError when this build has none.
void runStudio(const StudioOptions &options);

} // namespace placard
