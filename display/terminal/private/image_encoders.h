// Pictures as a terminal takes them: sixel images from indexed pixels and
// their palette, and the kitty graphics protocol with RGB data in a zlib
// stream.
#pragma once

#include <cstdint>
#include <string>

namespace placard::terminal {

// A rectangle of indexed pixels, row by row, and the colour (0x00RRGGBB)
// of each index.
struct IndexedRect {
	const uint8_t *pixels = nullptr;
	int width = 0;
	int height = 0;
	const uint32_t *palette = nullptr; // 256 entries
};

// Appends a sixel image of `rect` at the cursor: square pixels, every pixel
// painted (the background left as it was, so that an image whose height is
// not a multiple of six ends at its last row), only the colours it uses
// defined, runs of four or more written as repeats.
void encodeSixel(const IndexedRect &rect, std::string &out);

// Appends the kitty graphics commands that replace image `id` by `rect`
// and place it at the cursor, the cursor left where it is and the
// terminal's answers switched off: 24-bit RGB in a zlib stream
// (display/deflate_writer.h), base64 in chunks.
void encodeKitty(const IndexedRect &rect, int id, std::string &out);

// Deletes every kitty image, its data too.
constexpr char KITTY_DELETE_ALL[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

} // namespace placard::terminal
