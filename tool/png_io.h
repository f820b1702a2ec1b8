// Indexed PNG files: the unpacked picture with the palette as the player
// shows it, and reading it back index for index.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace placard {

struct IndexedImage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;
	std::vector<std::array<uint8_t, 3>> palette; // 8-bit RGB
};

// Writes `image` to `path` (8 bits a pixel, PLTE with its palette). Throws
// ToolError.
void writeIndexedPng(const std::string &path, const IndexedImage &image);

// The indices and palette of an indexed PNG; nothing when the file is a
// PNG of another colour type. Throws ToolError when it cannot be read.
std::optional<IndexedImage> readIndexedPng(const std::string &path);

} // namespace placard
