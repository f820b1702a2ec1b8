// An art file (ANSI, ASCII, NFO) read for the picture: its SAUCE record,
// its cells and the rows that the screen shows, with what the author
// should know about them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/art/ansi_art.h"
#include "tool/common/warnings.h"
#include "tool/image/image.h"
#include "tool/text/text_conversion.h"

namespace placard {

// An art file's bytes played onto cells, with what its SAUCE record asks
// of the drawing.
struct ArtCells {
	TextArt cells;
	int cellWidth = 8;
	int cellHeight = 16; // the font that its SAUCE record names, where placard has it
	bool iceColors = false;
};

// Plays the art file's `bytes` (`name` for messages) onto cells: as wide as
// its SAUCE record says, without the record and its comments, read in the
// encoding of `text` (its kind does not matter). Warns of what the drawing
// cannot honour.
ArtCells playArtFile(std::string_view bytes, const std::string &name, const TextOptions &text,
                     const WarningSink &warn);

// The columns of the art at `path`, as playArtFile finds them; 0 when it
// cannot be read.
int artColumns(const std::string &path, const TextOptions &text);

struct ArtFile {
	ArtPicture picture; // the rows shown, as colour indices 0 to 15
	int cellWidth = 8;
	int cellHeight = 16;
	bool iceColors = false;
	int rows = 0; // of the whole art
};

// Reads the art at `path` and draws the 25 rows from `top` (1 for the first
// row). Warns of art taller than the screen, of blinking cells and of the
// SAUCE record's settings. Throws ToolError (UsageError for a top row beyond
// the art).
ArtFile loadArtFile(const std::string &path, std::optional<int> top, const TextOptions &text,
                    const WarningSink &warn);

// The picture as opaque 8-bit RGB pixels in the text colours.
RgbImage artAsRgb(const ArtPicture &picture);

} // namespace placard
