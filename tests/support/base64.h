// Base64 read back for the tests of what writes it (the web page's Package,
// the kitty images' data), independently of the writers' own code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace placard::test {

// The bytes of `text`, any character outside the alphabet (padding, line
// breaks) passed over.
std::vector<uint8_t> fromBase64(std::string_view text);

} // namespace placard::test
