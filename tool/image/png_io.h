// Indexed PNG files: the unpacked picture with the palette as the player
// shows it, and reading it back index for index.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace placard {

struct IndexedImage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;
	std::vector<std::array<uint8_t, 3>> palette; // 8-bit RGB
};

// `image` as a PNG file's bytes (8 bits a pixel, PLTE with its palette).
// Throws ToolError.
std::vector<uint8_t> encodeIndexedPng(const IndexedImage &image);

// The indices and palette of an indexed PNG; nothing when the bytes are
// not a PNG, or a PNG of another colour type. Throws ToolError naming
// `name` when it is broken.
std::optional<IndexedImage> decodeIndexedPng(std::span<const uint8_t> bytes,
                                             const std::string &name);

// The same of a file, read with the image limit.
std::optional<IndexedImage> readIndexedPng(const std::string &path);

} // namespace placard
