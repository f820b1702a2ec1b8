// A small zlib stream writer for the kitty graphics protocol's compressed
// data (o=z): one deflate block of fixed Huffman codes whose only matches
// are the pixel before (3 bytes back) and the pixel above (a row back),
// which is what flat colours and text on plain paper repeat. A photograph
// stays about as large as it was; the player needs no compression library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace placard::terminal {

// Appends to `out` the zlib stream (RFC 1950) of `count` bytes whose rows
// are `rowBytes` long.
void writeZlib(const uint8_t *bytes, size_t count, size_t rowBytes, std::vector<uint8_t> &out);

} // namespace placard::terminal
