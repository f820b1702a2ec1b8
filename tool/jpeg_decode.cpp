// Decoding JPEG with TurboJPEG, at the smallest of its scaling factors
// (1/8, 1/4, 3/8, 1/2, ... of the full size) that still leaves at least the
// size the picture is to be scaled to. Reducing in the DCT averages the
// pixels of each block, so the later resampling sees a clean picture.
#include "tool/jpeg_decode.h"

#include <turbojpeg.h>

#include <memory>

#include "tool/tool_error.h"

namespace placard {

namespace {

// Four bytes each: a gigabyte.
constexpr uint64_t MAX_DECODED_PIXELS = uint64_t(1) << 28;

struct TjDeleter {
	void operator()(void *handle) const { tjDestroy(handle); }
};

} // namespace

std::optional<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, const TargetSize &target,
                                    const std::string &name)
{
	if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
		return std::nullopt;
	std::unique_ptr<void, TjDeleter> handle(tjInitDecompress());
	if (!handle)
		return std::nullopt;
	int width = 0, height = 0, subsampling = 0, colorspace = 0;
	if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
	                        &width, &height, &subsampling, &colorspace) != 0 ||
	    width <= 0 || height <= 0)
		return std::nullopt;
	int wantWidth = width, wantHeight = height;
	if (target) {
		const std::array<int, 2> want = target(width, height);
		wantWidth = want[0];
		wantHeight = want[1];
	}
	// The smallest scaling factor that is at least the wanted size.
	int factors = 0;
	const tjscalingfactor *factor = tjGetScalingFactors(&factors);
	int outWidth = width, outHeight = height;
	for (int i = 0; factor && i < factors; ++i) {
		const int w = TJSCALED(width, factor[i]), h = TJSCALED(height, factor[i]);
		if (w >= wantWidth && h >= wantHeight && w <= width && w * h < outWidth * outHeight)
			outWidth = w, outHeight = h;
	}
	if (static_cast<uint64_t>(outWidth) * static_cast<uint64_t>(outHeight) > MAX_DECODED_PIXELS)
		throw ToolError(name + ": the picture is " + std::to_string(width) + " x " +
		                std::to_string(height) + " pixels, too many to decode");
	RgbaImage image;
	image.width = outWidth;
	image.height = outHeight;
	image.sourceWidth = width;
	image.sourceHeight = height;
	image.rgba.resize(static_cast<std::size_t>(outWidth) * outHeight * 4);
	if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
	                  image.rgba.data(), outWidth, 0, outHeight, TJPF_RGBA, 0) != 0)
		return std::nullopt;
	return image;
}

} // namespace placard
