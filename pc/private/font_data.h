// The VGA font tables, generated at build time from the vgabios package.
#pragma once

#include <cstdint>

namespace placard::fontdata {

extern const uint8_t FONT_8X8[256 * 8];
extern const uint8_t FONT_8X14[256 * 14];
extern const uint8_t FONT_8X16[256 * 16];

} // namespace placard::fontdata
