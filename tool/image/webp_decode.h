// WebP pictures through libwebp: still ones, and the first frame of an
// animated one, decoded whole.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "tool/image/image.h"

namespace placard {

// Whether `bytes` begin as a WebP file does ("RIFF", a size, "WEBP").
bool isWebp(std::span<const uint8_t> bytes);

// The picture's size (an animation's canvas) from its header. Throws
// ToolError naming `name` where libwebp cannot read it.
std::array<int, 2> webpSize(std::span<const uint8_t> bytes, const std::string &name);

// The data of the file's EXIF chunk; empty where it has none.
std::span<const uint8_t> webpExif(std::span<const uint8_t> bytes);

// Decodes the WebP in `bytes` into `rows`, 8-bit RGBA. Throws ToolError
// naming `name` where libwebp cannot decode it, or where it ends early.
void decodeWebp(std::span<const uint8_t> bytes, const std::string &name, RowSink &rows);

} // namespace placard
