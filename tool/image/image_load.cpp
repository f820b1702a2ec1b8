// Image files read and decoded (libpng, libjpeg-turbo, stb_image) into the
// scaler.
#include <cmath>
#include <memory>
#include <optional>

#include <stb_image.h>

#include "tool/common/files.h"
#include "tool/common/tool_error.h"
#include "tool/image/image.h"
#include "tool/image/image_file.h"
#include "tool/image/image_scaler.h"
#include "tool/image/jpeg_decode.h"
#include "tool/image/png_decode.h"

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
                     const std::function<void(const std::string &)> &warn)
{
	const std::vector<uint8_t> bytes = readFileBytes(path, IMAGE_READ_LIMIT);
	// The header first: an image refused for its size is never decoded.
	const ImageHeader header = readImageHeader(bytes, path);
	const ScalePlan plan = plannedScale(path, planner, header.width, header.height);
	ScalingSink sink(plan, background);
	const ImageKind kind = imageKindOf(bytes);
	if (kind == ImageKind::Jpeg) {
		// Decoded no smaller than the whole picture at its scaled size
		// (which for a thin picture cropped may be far beyond the int range).
		const auto target = [&](int w, int h) {
			const ScalePlan p = planForDecodedSize(plan, w, h);
			const auto side = [](double scaled) {
				return static_cast<int>(std::min(std::ceil(scaled - 1e-6), 1e9));
			};
			return std::array<int, 2>{side(p.width * (w / (p.right - p.left))),
			                          side(p.height * (h / (p.bottom - p.top)))};
		};
		decodeJpeg(bytes, path, target, sink, warn);
	} else if (kind == ImageKind::Png) {
		decodePng(bytes, path, sink);
	} else {
		int w = 0, h = 0, channels = 0;
		stbi_uc *data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
		                                      &channels, 4);
		if (!data)
			throw ToolError(path + ": " + imageFailure(bytes, stbi_failure_reason()));
		std::unique_ptr<stbi_uc, void (*)(void *)> owner(data, stbi_image_free);
		sink.begin(w, h, w, h);
		for (int y = 0; y < h; ++y)
			sink.row(data + static_cast<std::size_t>(y) * w * 4);
	}
	return sink.finish();
}

} // namespace placard
