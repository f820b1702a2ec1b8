// Where the player finds its Package: directly behind its own executable
// file. The build writes the player's length into a marked slot of the
// player after linking and stripping (buildtools/stamp_offset.cpp), so
// PACKAGE_OFFSET is the exact length of the file as built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace placard {

// Sixteen bytes that stand exactly once in a built player, right before the
// 32-bit little-endian offset. Split here so that this header's users do
// not carry the marker as one string.
inline constexpr char PACKAGE_OFFSET_MARKER[] = {'P', 'L', 'A', 'C', 'A', 'R', 'D', '-',
                                                 'O', 'F', 'F', 'S', 'E', 'T', '-', '1'};
inline constexpr std::size_t PACKAGE_OFFSET_MARKER_SIZE = sizeof(PACKAGE_OFFSET_MARKER);

// Reads the stamped offset of a player file's bytes; false when the marker
// is missing.
bool findPackageOffset(const uint8_t *bytes, std::size_t size, uint32_t &offset);

} // namespace placard
