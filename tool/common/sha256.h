// SHA-256 (FIPS 180-4), for the digests that `placard --version` gives of
// the players it carries, to compare with sha256sum's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace placard {

// The digest of `bytes` as 64 lowercase hexadecimal digits.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace placard
