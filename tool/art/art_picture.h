// An art file (ANSI, ASCII, NFO) read for the picture: its SAUCE record,
// its cells and the rows that the screen shows, with what the author
// should know about them.
#pragma once

#include <optional>
#include <string>

#include "tool/art/ansi_art.h"
#include "tool/common/warnings.h"
#include "tool/image/image.h"

namespace placard {

struct ArtFile {
	ArtPicture picture; // the rows shown, as colour indices 0 to 15
	int cellWidth = 8;
	bool iceColors = false;
	int rows = 0; // of the whole art
};

// Reads the art at `path` and draws the 25 rows from `top` (1 for the first
// row). Warns of art taller than the screen, of blinking cells and of the
// SAUCE record's settings. Throws ToolError (UsageError for a top row beyond
// the art).
ArtFile loadArtFile(const std::string &path, std::optional<int> top, const WarningSink &warn);

// The picture as opaque 8-bit RGB pixels in the text colours.
RgbImage artAsRgb(const ArtPicture &picture);

} // namespace placard
