// What the kit's font should put on the screen: the glyph pixels that a
// test expects, worked out from the font's rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "pc/font.h"

namespace placard::test {

// True where the glyph of `code`, `cellHeight` rows high, sets the pixel
// in row `row` and column `col` (0 to 7) of its cell.
inline bool glyphBit(int cellHeight, uint8_t code, int row, int col)
{
	return (glyphRows(cellHeight, code)[row] & (0x80 >> col)) != 0;
}

// The pixels that `n` characters of `text` set, 8 pixels a cell, the first
// cell's top left pixel at (left, top).
inline std::set<std::pair<int, int>> glyphPixels(const uint8_t *text, std::size_t n, int cellHeight,
                                                 int left, int top)
{
	std::set<std::pair<int, int>> pixels;
	for (std::size_t i = 0; i < n; ++i)
		for (int r = 0; r < cellHeight; ++r)
			for (int b = 0; b < 8; ++b)
				if (glyphBit(cellHeight, text[i], r, b))
					pixels.insert({left + 8 * static_cast<int>(i) + b, top + r});
	return pixels;
}

} // namespace placard::test
