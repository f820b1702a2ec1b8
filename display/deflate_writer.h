// The zlib streams of the back ends' pictures (the rows of a PNG snapshot,
// the RGB of a kitty image): one deflate block of the fixed Huffman codes
// whose only matches are the repeat of the pixel before (runs, which
// compress the flat parts of a picture and its text) and of the row above
// (dithered patterns and the rows of text). A photograph's grain leaves a
// general search hunting for matches it seldom finds, and a whole general
// compressor would be a sixth of the player: it needs no library for this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace placard {

// Appends to `out` the zlib stream (RFC 1950) of `bytes`, made of pixels
// `pixelBytes` long in rows `rowBytes` long: the two distances at which a
// match is looked for (0, or beyond deflate's window: none at that one).
void appendZlib(std::span<const uint8_t> bytes, size_t pixelBytes, size_t rowBytes,
                std::vector<uint8_t> &out);

} // namespace placard
