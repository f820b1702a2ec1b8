// PNG pictures through libpng, whose zlib inflates several times faster
// than stb_image's own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tool/image.h"

namespace placard {

// Nothing when `bytes` are not a PNG that libpng can read (the caller then
// tries its other reader, which says what is wrong). Throws ToolError,
// naming `name`, for a picture too large to decode.
std::optional<RgbaImage> decodePng(std::span<const uint8_t> bytes, const std::string &name);

} // namespace placard
