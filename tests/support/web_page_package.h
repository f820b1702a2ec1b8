// The Package that a web page holds: base64 of raw deflate data, read back
// as a browser's page does.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace placard::test {

// The bytes of base64 text; characters that are not base64 are skipped.
std::vector<uint8_t> base64Decode(std::string_view text);

// The bytes that raw deflate data gives, handed to `take` a piece at a
// time; false when the data is not one whole stream with nothing after it.
bool inflateRaw(std::span<const uint8_t> compressed,
                const std::function<void(std::span<const uint8_t>)> &take);

// The Package in the page's Package element, inflated; empty when the page
// has none or its data is not one whole stream.
std::vector<uint8_t> webPagePackage(std::string_view page);

} // namespace placard::test
