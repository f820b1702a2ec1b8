// HEIC and AVIF pictures (the HEIF container, with HEVC or AV1 inside)
// through libheif: the file's primary picture, decoded whole.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "tool/image/image.h"

namespace placard {

// The kind of HEIF file by the brands of its `ftyp` box: "HEIC", "AVIF",
// or nullptr for none.
const char *heifKind(std::span<const uint8_t> bytes);

// The primary picture's size, turned upright by the file's own rotation
// and mirroring unless `asStored`. Throws ToolError naming `name` where
// libheif cannot read it or it has too many pixels.
std::array<int, 2> heifSize(std::span<const uint8_t> bytes, const std::string &name, bool asStored);

// Decodes the primary picture into `rows`, 8-bit RGBA, upright unless
// `asStored`. Throws ToolError naming `name` where libheif cannot.
void decodeHeif(std::span<const uint8_t> bytes, const std::string &name, bool asStored,
                RowSink &rows);

} // namespace placard
