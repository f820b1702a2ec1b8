// JPEG files through libjpeg-turbo, the writer beside jpeg_decode.h: the
// previews that `placard preview -o NAME.jpg` writes.
#pragma once

#include <cstdint>
#include <vector>

#include "tool/image/png_io.h"

namespace placard {

constexpr int PREVIEW_JPEG_QUALITY = 92;

// `image` as a baseline JPEG of 8-bit RGB, its colours through its palette.
// Throws ToolError.
std::vector<uint8_t> encodeJpeg(const IndexedImage &image, int quality = PREVIEW_JPEG_QUALITY);

} // namespace placard
