// Reading the text that the kit drew into a graphics snapshot back as
// characters, by matching each 8-pixel cell against the font.
#pragma once

#include <cstdint>
#include <string>

#include "support/presentation_run.h"

namespace placard::test {

// The characters drawn in `color` from text origin (x, y) (the lower-left
// pixel of the first cell), cells of `cellHeight`, up to `maxChars` cells;
// trailing blanks are dropped. A cell that matches no glyph reads as '?'.
std::string readDrawnText(const Snapshot &snap, int x, int y, int cellHeight, uint8_t color,
                          int maxChars = 80);

} // namespace placard::test
