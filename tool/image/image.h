// Pictures on their way into a Package: reading an image file, and mapping
// it onto the colours the mode can show (image_transforms.h does the rest).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/screen.h"
#include "tool/common/kit_modes.h"

namespace placard {

// 8-bit RGB, three bytes a pixel, row by row.
struct RgbImage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgb;
};

// For a picture of the given full size, the size that it will be scaled to:
// a reader that can reduce it cheaply while decoding delivers no less.
using TargetSize = std::function<std::array<int, 2>(int width, int height)>;

// Where a decoder delivers a picture: its size, then its rows top to
// bottom, 8-bit RGBA. `width` x `height` is smaller than the file's
// `sourceWidth` x `sourceHeight` when the decoder reduced it.
class RowSink {
public:
	virtual ~RowSink() = default;
	virtual void begin(int width, int height, int sourceWidth, int sourceHeight) = 0;
	virtual void row(const uint8_t *rgba) = 0;
};

struct ScalePlan;

// Asked with the picture's size, read from its header before it is
// decoded: the part of it to keep and the size to scale that to. It throws
// to refuse the picture.
using ScalePlanner = std::function<ScalePlan(int width, int height)>;

// Reads the picture at `path` and scales it as `plan` says, laid over
// `background` where it is transparent: PNG (through libpng) and JPEG
// (libjpeg-turbo, reduced while it is decoded) row by row into the scaler;
// BMP, GIF (its first frame), TGA and the other formats of stb_image
// whole, up to STB_PIXEL_LIMIT pixels. Throws ToolError naming the file.
// What a decoder made good of a damaged file goes to `warn`.
RgbImage loadPicture(const std::string &path, const ScalePlanner &plan,
                     std::array<uint8_t, 3> background,
                     const std::function<void(const std::string &)> &warn);

// A picture decoded already, 8-bit RGBA row by row: the studio's browser
// decodes the pictures that it is given.
struct DecodedPicture {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgba;
};

// The decoded picture `name` scaled as `plan` says, laid over `background`
// where it is transparent, as loadPicture scales the rows of a file. Throws
// ToolError naming it.
RgbImage scaleDecodedPicture(const DecodedPicture &picture, const std::string &name,
                             const ScalePlanner &plan, std::array<uint8_t, 3> background);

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
