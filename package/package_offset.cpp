// Reading the stamped Package offset of a built player.
#include "package/package_offset.h"

#include <algorithm>

namespace placard {

// Finds the first marker in the bytes and decodes the four bytes behind it, lowest first, leaving
// offset untouched on failure.
bool findPackageOffset(const uint8_t *bytes, std::size_t size, uint32_t &offset)
{
	const auto *marker = reinterpret_cast<const uint8_t *>(PACKAGE_OFFSET_MARKER);
	const uint8_t *end = bytes + size;
	const uint8_t *at = std::search(bytes, end, marker, marker + PACKAGE_OFFSET_MARKER_SIZE);
	// A marker with fewer than four bytes behind it counts as missing, which keeps the reads below
	// inside size.
	if (at == end || end - at < static_cast<std::ptrdiff_t>(PACKAGE_OFFSET_MARKER_SIZE + 4))
		return false;
	at += PACKAGE_OFFSET_MARKER_SIZE;
	// Bytes 00 A0 00 00 give 40960.
	offset = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
	         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
	return true;
}

} // namespace placard
