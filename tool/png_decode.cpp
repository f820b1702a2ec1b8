// Decoding PNG with libpng's simplified reader, into 8-bit RGBA.
#include "tool/png_decode.h"

#include <png.h>

#include "tool/tool_error.h"

namespace placard {

namespace {

// Four bytes each: a gigabyte.
constexpr uint64_t MAX_DECODED_PIXELS = uint64_t(1) << 28;

} // namespace

// The signature test comes first, with the length checked before it because png_sig_cmp reads
// eight bytes.
std::optional<RgbaImage> decodePng(std::span<const uint8_t> bytes, const std::string &name)
{
	if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
		return std::nullopt;
	// Zeroed so that libpng finds its opaque pointer null, as the simplified API requires.
	png_image png{};
	png.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
		return std::nullopt;
	// Checked before the pixel buffer is allocated, and in 64 bits: 65536 x 65536 would wrap to 0
	// in 32.
	if (static_cast<uint64_t>(png.width) * png.height > MAX_DECODED_PIXELS) {
		png_image_free(&png);
		throw ToolError(name + ": the picture is " + std::to_string(png.width) + " x " +
		                std::to_string(png.height) + " pixels, too many to decode");
	}
	// Set before PNG_IMAGE_SIZE, which derives the buffer's size from it: 3 x 2 pixels take 24
	// bytes.
	png.format = PNG_FORMAT_RGBA;
	RgbaImage image;
	image.width = static_cast<int>(png.width);
	image.height = static_cast<int>(png.height);
	image.sourceWidth = image.width;
	image.sourceHeight = image.height;
	image.rgba.resize(PNG_IMAGE_SIZE(png));
	if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
		png_image_free(&png);
		return std::nullopt;
	}
	return image;
}

} // namespace placard
