// JPEG pictures through libjpeg-turbo, reduced while they are decoded when
// the picture is to be scaled down anyway (much faster than decoding every
// pixel of a camera's picture and averaging them away afterwards), and
// delivered row by row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "tool/image/image.h"

namespace placard {

// A progressive JPEG is held whole, as coefficients, while it is decoded:
// one that would take more than this is refused.
constexpr std::size_t JPEG_COEFFICIENT_LIMIT = std::size_t(192) << 20;
// A progressive JPEG may have this many scans...
constexpr int JPEG_SCAN_LIMIT = 100;
// ... but no more than this many blocks decoded over all of them, or 16
// scans, whichever allows more: repeated scans of a large picture make
// minutes of work out of a small file.
constexpr uint64_t JPEG_SCAN_BLOCK_LIMIT = uint64_t(1) << 26;

// The size of the JPEG in `bytes`, from its header. Throws ToolError naming
// `name` for a header that libjpeg-turbo cannot read.
std::array<int, 2> jpegSize(std::span<const uint8_t> bytes, const std::string &name);

// Decodes the JPEG in `bytes` into `rows`. `target` gives, for the
// picture's full size, the smallest size it may be decoded to. Throws
// ToolError naming `name` for a JPEG that libjpeg-turbo cannot decode
// ("the JPEG is damaged: ...") or that is too large; what the decoder
// could make good (data that ends early, say) goes to `warn`.
void decodeJpeg(std::span<const uint8_t> bytes, const std::string &name, const TargetSize &target,
                RowSink &rows, const std::function<void(const std::string &)> &warn);

} // namespace placard
