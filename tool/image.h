// Pictures on their way into a Package: reading an image file, and mapping
// it onto the colours the mode can show (image_transforms.h does the rest).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/screen.h"
#include "tool/kit_modes.h"

namespace placard {

// 8-bit RGB, three bytes a pixel, row by row.
struct RgbImage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgb;
};

// 8-bit RGBA, four bytes a pixel, row by row; alpha 255 is opaque.
struct RgbaImage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgba;
	// The size of the file's picture; larger than width x height when the
	// reader delivered it reduced.
	int sourceWidth = 0;
	int sourceHeight = 0;
};

// For a picture of the given full size, the size that it will be scaled to:
// a reader that can reduce it cheaply while decoding delivers no less.
using TargetSize = std::function<std::array<int, 2>(int width, int height)>;

// PNG, JPEG, BMP, GIF (its first frame), TGA and the other formats of
// stb_image; JPEG through libjpeg-turbo, reduced towards `target` when one
// is given, and PNG through libpng. Throws ToolError naming the file.
// `check` is called with the image's size, read from its header, before it
// is decoded: it throws to refuse the image.
using SizeCheck = std::function<void(int width, int height)>;
RgbaImage loadImage(const std::string &path, const TargetSize &target = {},
                    const SizeCheck &check = {});

struct IndexedPicture {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;     // colour indices
	std::array<Rgb6, 256> palette{}; // what each index shows
	bool writesPalette = false;      // the Package carries palette entries 0 to paletteCount
	int paletteCount = 0;
};

enum class Dither {
	Floyd,   // error diffusion (libimagequant's own where it makes the palette)
	Ordered, // an 8 x 8 Bayer pattern
	None,
};

struct QuantizeOptions {
	Dither dither = Dither::Floyd;
	// Colours that must stand in a palette the tool makes, exactly.
	std::vector<Rgb6> reserved;
	// Put black at index 0: the part of the screen that a small picture
	// leaves uncovered shows colour 0.
	bool blackFirst = false;
};

struct Quantized {
	IndexedPicture picture;
	std::vector<int> reservedIndex; // per reserved colour, its index
	bool exact = false;             // every colour of the image kept as it was
};

// Modes 18 and up: a palette made for the picture (libimagequant), up to
// the mode's colour count, written with paletteCount of at least 15. Lower
// modes: the mode's own colours.
Quantized quantizePicture(const RgbImage &image, const KitMode &mode,
                          const QuantizeOptions &options);

Rgb6 toRgb6(uint8_t r, uint8_t g, uint8_t b);
int nearestColor(const Rgb6 &c, const std::array<Rgb6, 256> &palette, int count);

} // namespace placard
