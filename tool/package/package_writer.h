// Writing a Package: the picture header, the palette, the run-length rows and
// the sections, byte for byte as the player reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "package/package_records.h"
#include "pc/screen.h"

namespace placard {

struct PagePart {
	uint8_t background = 0;    // pageBackgroundColor
	uint8_t textColor = 7;     // pageTextColor, 16 and up blinking
	std::vector<uint8_t> text; // code page 437, without END_OF_TEXT
};

struct PackageContent {
	uint8_t modeCode = 25;
	int width = 0;
	int height = 0;
	uint8_t paletteCount = 0;
	// Written when packageHasPalette(paletteCount, modeCode): the first
	// paletteCount + 1 entries.
	std::vector<Rgb6> palette;
	std::vector<uint8_t> pixels; // width x height colour indices, row by row

	// A text window with its document, or none.
	std::optional<TextWindowSpec> window;
	std::vector<uint8_t> document; // code page 437, without END_OF_TEXT
	std::optional<PagePart> page;
};

// The pairs of one row. The decoder ends a row as soon as its runs reach
// width - 1 and then paints the last pixel in the last pair's colour, so the
// last column always shows its neighbour's colour: the row is encoded that
// way, its last run at least 2 long (for width 1, one pair of run 1).
void encodeRow(const uint8_t *row, int width, std::vector<uint8_t> &out);

std::vector<uint8_t> writePackage(const PackageContent &content);

} // namespace placard
