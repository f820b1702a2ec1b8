// Image files before they are decoded: what kind they are, their size, and
// why one cannot be read, in plain words.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace placard {

// The kinds of image file that the tool tells apart by their first bytes.
// TGA has no signature: it is Unknown until its decoder reads it.
enum class ImageKind { Unknown, Png, Jpeg, Gif, Bmp, Pnm };

// The kind of the image in `bytes`, by its signature.
ImageKind imageKindOf(std::span<const uint8_t> bytes);

// "PNG", "JPEG", "GIF", "BMP", "PNM image"; null for Unknown.
const char *imageKindName(ImageKind kind);

struct ImageHeader {
	int width = 0;
	int height = 0;
};

// The most pixels a picture may have: PNG and JPEG, which are decoded row
// by row into the scaler...
constexpr uint64_t PIXEL_LIMIT = uint64_t(1) << 28;
// ... and the other formats, and an interlaced PNG, which are decoded
// whole (four bytes a pixel, and as much again in the decoder).
constexpr uint64_t WHOLE_PIXEL_LIMIT = uint64_t(1) << 25;
// The longest side, in any format: the rows of a picture one pixel wide
// cost their decoder as much as a hundred of its pixels.
constexpr uint64_t SIDE_LIMIT = 65535;

// The size of the image in `bytes`, read from its header without decoding
// it. Throws ToolError naming `path` with a plain reason: not an image of
// a known kind, ends early, a GIF without image data, too many pixels.
ImageHeader readImageHeader(std::span<const uint8_t> bytes, const std::string &path);

// Why the decoder refused `bytes`, in words, from its short reason code.
std::string imageFailure(std::span<const uint8_t> bytes, const char *reason);

} // namespace placard
