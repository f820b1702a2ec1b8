// The code page 437 bitmap fonts of a VGA: 8 x 8, 8 x 14 and 8 x 16 cells,
// one byte a glyph row, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

namespace placard {

// The rows of glyph `code` in the font for this cell height (8, 14 or 16;
// any other height takes the 8 x 16 font). `cellHeight` bytes.
const uint8_t *glyphRows(int cellHeight, uint8_t code);

} // namespace placard
