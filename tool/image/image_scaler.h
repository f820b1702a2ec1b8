// Scaling a picture as it is decoded, row by row: only the part of the
// picture that reaches the screen is scaled, straight to its size on the
// screen, so nothing larger than the screen (and one source row) is held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/image/image.h"

namespace placard {

// The part of a picture of sourceWidth x sourceHeight that is kept, from
// (left, top) to (right, bottom) in source pixels, and the size it is
// scaled to.
struct ScalePlan {
	int sourceWidth = 0;
	int sourceHeight = 0;
	double left = 0, top = 0, right = 0, bottom = 0;
	int width = 0;
	int height = 0;
};

// The same plan for the picture decoded at another size (a JPEG reduced
// while it is decoded).
ScalePlan planForDecodedSize(const ScalePlan &plan, int width, int height);

// The memory that scaling by `plan` takes, in bytes: its tables, its sums
// and a source row, as decoders deliver them.
std::size_t scalerBytes(const ScalePlan &plan);

// Scaling by the plan can take no more than this: the plan of a picture
// that would need more is refused before it is decoded.
constexpr std::size_t SCALER_BYTE_LIMIT = std::size_t(192) << 20;

// The plan that `planner` makes for the picture `path` of width x height;
// throws ToolError when scaling by it would take more than
// SCALER_BYTE_LIMIT.
ScalePlan plannedScale(const std::string &path, const ScalePlanner &planner, int width, int height);

// Takes the rows of the picture, 8-bit RGBA, top to bottom, laid over
// `background` where they are transparent, and resamples them with a
// Mitchell filter in linear light. A plan that neither scales nor moves by
// a fraction of a pixel copies the pixels as they are.
class RowScaler {
public:
	RowScaler(const ScalePlan &plan, std::array<uint8_t, 3> background);
	// The next row of sourceWidth pixels.
	void addRow(const uint8_t *rgba);
	RgbImage finish();

private:
	struct Tap {
		int source;
		float weight;
	};
	void addLinearRow(int y, const float *linear);
	ScalePlan plan_;
	std::array<uint8_t, 3> background_;
	bool copy_ = false;
	int nextRow_ = 0;
	double rowStep_ = 0, rowScale_ = 0;
	// Per output column, its taps: columnTaps_[columnStart_[i]] on.
	std::vector<uint32_t> columnStart_;
	std::vector<Tap> columnTaps_;
	int firstColumn_ = 0, lastColumn_ = 0; // the source columns the taps reach
	std::vector<float> linear_;            // a source row in linear light
	std::vector<float> filtered_;          // the same, filtered across
	std::vector<float> sums_;              // per output pixel and channel
	std::vector<float> weights_;           // per output row
	RgbImage copied_;
};

} // namespace placard
