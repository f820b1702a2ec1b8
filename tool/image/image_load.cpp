// Image files read and decoded (libpng, libjpeg-turbo, libwebp, libheif,
// librsvg, stb_image) into the scaler, turned upright on the way.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include <stb_image.h>

#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/heif_decode.h"
#include "tool/image/image.h"
#include "tool/image/image_file.h"
#include "tool/image/image_scaler.h"
#include "tool/image/jpeg_decode.h"
#include "tool/image/orientation.h"
#include "tool/image/png_decode.h"
#include "tool/image/svg_decode.h"
#include "tool/image/webp_decode.h"

namespace placard {

namespace {

// The decoded rows, scaled as planned for the size they come in.
class ScalingSink : public RowSink {
public:
	ScalingSink(const ScalePlan &plan, std::array<uint8_t, 3> background)
	    : plan_(plan), background_(background)
	{
	}
	void begin(int width, int height, int, int) override
	{
		scaler_.emplace(planForDecodedSize(plan_, width, height), background_);
	}
	void row(const uint8_t *rgba) override { scaler_->addRow(rgba); }
	RgbImage finish() { return scaler_->finish(); }

private:
	ScalePlan plan_;
	std::array<uint8_t, 3> background_;
	std::optional<RowScaler> scaler_;
};

} // namespace

RgbImage loadPicture(const std::string &path, const ScalePlanner &planner,
                     std::array<uint8_t, 3> background,
                     const std::function<void(const std::string &)> &warn, bool autoOrient)
{
	const std::vector<uint8_t> bytes = readFileBytes(path, IMAGE_READ_LIMIT);
	// The header first: an image refused for its size is never decoded.
	const ImageHeader header = readImageHeader(bytes, path, !autoOrient);
	const ImageKind kind = imageKindOf(bytes);
	// HEIC and AVIF turn themselves upright in their decoder.
	const Orientation orientation = autoOrient && kind != ImageKind::Heic && kind != ImageKind::Avif
	                                    ? exifOrientation(bytes)
	                                    : Orientation::Upright;
	const bool swaps = swapsSides(orientation);
	const ScalePlan plan = plannedScale(path, planner, swaps ? header.height : header.width,
	                                    swaps ? header.width : header.height);
	ScalingSink scaling(plan, background);
	OrientingSink sink(orientation, scaling, path);
	// The smallest size, as stored, that the whole picture may be decoded
	// or drawn at: no smaller than it is at its scaled size (which for a
	// thin picture cropped may be far beyond the int range).
	const TargetSize target = [&](int storedWidth, int storedHeight) {
		const int w = swaps ? storedHeight : storedWidth, h = swaps ? storedWidth : storedHeight;
		const ScalePlan p = planForDecodedSize(plan, w, h);
		const auto side = [](double scaled) {
			return static_cast<int>(std::min(std::ceil(scaled - 1e-6), 1e9));
		};
		const std::array<int, 2> shown = {side(p.width * (w / (p.right - p.left))),
		                                  side(p.height * (h / (p.bottom - p.top)))};
		return swaps ? std::array<int, 2>{shown[1], shown[0]} : shown;
	};
	if (kind == ImageKind::Jpeg) {
		decodeJpeg(bytes, path, target, sink, warn);
	} else if (kind == ImageKind::Png) {
		decodePng(bytes, path, sink);
	} else if (kind == ImageKind::Webp) {
		decodeWebp(bytes, path, sink);
	} else if (kind == ImageKind::Heic || kind == ImageKind::Avif) {
		decodeHeif(bytes, path, !autoOrient, sink);
	} else if (kind == ImageKind::Svg) {
		decodeSvg(bytes, path, target, sink);
	} else {
		int w = 0, h = 0, channels = 0;
		stbi_uc *data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
		                                      &channels, 4);
		if (!data && stbi_failure_reason() && std::strcmp(stbi_failure_reason(), "outofmem") == 0)
			throw std::bad_alloc();
		if (!data)
			throw ToolError(shown(path) + ": " + imageFailure(bytes, stbi_failure_reason()));
		std::unique_ptr<stbi_uc, void (*)(void *)> owner(data, stbi_image_free);
		warnIfEndsEarly(bytes, path, warn);
		sink.begin(w, h, w, h);
		for (int y = 0; y < h; ++y)
			sink.row(data + static_cast<std::size_t>(y) * w * 4);
	}
	sink.finish();
	return scaling.finish();
}

} // namespace placard
