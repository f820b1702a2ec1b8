// PNG pictures through libpng, whose zlib inflates several times faster
// than stb_image's own, delivered row by row.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tool/image/image.h"

namespace placard {

// Decodes the PNG in `bytes` into `rows`, 8-bit RGBA, its gamma made that
// of sRGB. Only an interlaced PNG is held whole while it is decoded.
// Throws ToolError naming `name` when libpng cannot read it.
void decodePng(std::span<const uint8_t> bytes, const std::string &name, RowSink &rows);

} // namespace placard
