// Photographs upright: the EXIF Orientation that cameras and phones store
// instead of turning the pixels, read through libexif, and a row sink that
// turns the decoded rows as it says.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tool/image/image.h"

namespace placard {

// The eight values of EXIF Orientation: how the stored pixels are turned
// to stand upright. 1 leaves them as they are.
enum class Orientation : uint8_t {
	Upright = 1,
	MirroredAcross = 2, // mirrored left to right
	UpsideDown = 3,
	MirroredDown = 4, // mirrored top to bottom
	Transposed = 5,   // mirrored about the diagonal from the top left
	TurnedRight = 6,  // to be turned 90 degrees clockwise
	Transversed = 7,  // mirrored about the other diagonal
	TurnedLeft = 8,   // to be turned 90 degrees anticlockwise
};

// Whether the picture's width and height change places when it is turned.
inline bool swapsSides(Orientation o)
{
	return static_cast<uint8_t>(o) >= 5;
}

// The Orientation of the EXIF block of a JPEG (its APP1 segment), a PNG
// (its eXIf chunk) or a WebP (its EXIF chunk) in `bytes`; Upright where it
// has none, or one that cannot be read.
Orientation exifOrientation(std::span<const uint8_t> bytes);

// The same of an EXIF block itself: "Exif\0\0" and a TIFF header, or the
// TIFF header alone.
Orientation orientationOfExif(std::span<const uint8_t> exif);

// The most pixels a picture may have to be turned: it is held whole.
constexpr uint64_t ORIENT_PIXEL_LIMIT = uint64_t(1) << 25;

// Passes rows to `inner` turned upright. An upright picture goes straight
// through; any other is held whole (four bytes a pixel, as it is delivered,
// which a JPEG's reduction while decoding keeps small) and given to `inner`
// turned when `finish` is called. Throws ToolError naming `name` when the
// picture is too large to hold.
class OrientingSink final : public RowSink {
public:
	OrientingSink(Orientation orientation, RowSink &inner, std::string name);
	void begin(int width, int height, int sourceWidth, int sourceHeight) override;
	void row(const uint8_t *rgba) override;
	// Delivers the turned picture; call once all rows are in.
	void finish();

private:
	Orientation orientation_ = Orientation::Upright;
	RowSink &inner_;
	std::string name_;
	int width_ = 0;
	int height_ = 0;
	int sourceWidth_ = 0;
	int sourceHeight_ = 0;
	int rows_ = 0;
	std::vector<uint8_t> held_;
};

} // namespace placard
