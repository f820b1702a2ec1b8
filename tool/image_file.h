// Image files before they are decoded: what kind they are, their size, and
// why one cannot be read, in plain words.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace placard {

struct ImageHeader {
	int width = 0;
	int height = 0;
};

// The size of the image in `bytes`, read from its header without decoding
// it. Throws ToolError naming `path` with a plain reason: not an image of
// a known kind, ends early, a GIF without image data.
ImageHeader readImageHeader(std::span<const uint8_t> bytes, const std::string &path);

// Why the decoder refused `bytes`, in words, from its short reason code.
std::string imageFailure(std::span<const uint8_t> bytes, const char *reason);

} // namespace placard
