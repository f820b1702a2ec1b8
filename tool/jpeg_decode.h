// JPEG pictures through libjpeg-turbo, reduced while they are decoded when
// the picture is to be scaled down anyway: much faster than decoding every
// pixel of a camera's picture and averaging them away afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "tool/image.h"

namespace placard {

// Nothing when `bytes` are not a JPEG that libjpeg-turbo can decode (the
// caller then tries its other reader, which says what is wrong). `target`
// gives, for the picture's full size, the smallest size it may be decoded
// to. Throws ToolError, naming `name`, for a picture too large to decode
// even reduced.
std::optional<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, const TargetSize &target,
                                    const std::string &name);

} // namespace placard
