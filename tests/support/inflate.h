// What zlib makes of a zlib stream: the check of the display's own deflate
// writer, in the PNG snapshots' and the kitty images' tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace placard::test {

// The bytes of a stream that should hold `size` of them; empty when it is
// not a whole, sound stream of that size.
std::vector<uint8_t> inflated(const std::vector<uint8_t> &stream, size_t size);

} // namespace placard::test
