// Separable resampling as the rows come in. Across a row, each output
// column takes its source columns with weights made once; down the
// picture, each source row is added, weighted, to the output rows whose
// filter reaches it, and the sums are divided by their weights at the end.
// Beyond the picture's edges its edge rows and columns repeat.
#include "tool/image/image_scaler.h"

#include <algorithm>
#include <cmath>

#include "tool/common/tool_error.h"
#include "tool/image/image_file.h"

namespace placard {

namespace {

// Mitchell-Netravali, B = C = 1/3: non-zero for |x| < 2.
double mitchell(double x)
{
	// The kernel is even, so only the distance counts. Both pieces give 1/18 at a distance of 1,
	// so the curve has no jump there. Between 1 and 2 it is slightly negative, which is why
	// filtered sums can fall below 0 or rise above full light.
	x = std::fabs(x);
	if (x < 1)
		return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
	if (x < 2)
		return (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
	return 0;
}

double toLinear(double s)
{
	// The sRGB curve, from a level scaled to 0..1: a straight piece near black, a power above it.
	return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

struct Levels {
	std::array<float, 256> linear{};
	// Linear values half-way between neighbouring 8-bit levels.
	std::array<float, 255> threshold{};
	Levels()
	{
		// A table serves because the input has only 256 levels, which spares a pow for each
		// channel of each pixel.
		for (int i = 0; i < 256; ++i)
			linear[i] = static_cast<float>(toLinear(i / 255.0));
		for (int i = 0; i < 255; ++i)
			threshold[i] = static_cast<float>(toLinear((i + 0.5) / 255.0));
	}
};

const Levels &levels()
{
	static const Levels l;
	return l;
}

uint8_t toLevel(float v)
{
	const Levels &l = levels();
	// Counts the thresholds not above v, which rounds to the nearest level as the eye-scaled curve
	// has it and also clamps: a negative overshoot gives 0, anything past the last threshold 255.
	// The linear value of level 128 lies between thresholds 127 and 128 and so comes back as 128.
	return static_cast<uint8_t>(std::upper_bound(l.threshold.begin(), l.threshold.end(), v) -
	                            l.threshold.begin());
}

uint8_t over(const uint8_t *px, int c, uint8_t background)
{
	const unsigned a = px[3];
	// The 127 rounds to nearest. An opaque pixel keeps its value exactly: (px * 255 + 127) / 255
	// is px.
	return static_cast<uint8_t>((px[c] * a + background * (255 - a) + 127) / 255);
}

// The filter's width in source pixels per output pixel: 1 when enlarging.
double filterScale(double step)
{
	// When shrinking, the kernel is stretched so that every source pixel counts: at a step of 3 it
	// reaches 6 source pixels either way instead of 2.
	return std::max(1.0, step);
}

bool copies(const ScalePlan &p)
{
	// The size must match and the corner must lie on whole pixels; a window moved by half a pixel
	// still needs the filter.
	return p.right - p.left == p.width && p.bottom - p.top == p.height &&
	       p.left == std::floor(p.left) && p.top == std::floor(p.top);
}

} // namespace

ScalePlan planForDecodedSize(const ScalePlan &plan, int width, int height)
{
	if (width == plan.sourceWidth && height == plan.sourceHeight)
		return plan;
	ScalePlan p = plan;
	const double sx = static_cast<double>(width) / plan.sourceWidth;
	const double sy = static_cast<double>(height) / plan.sourceHeight;
	p.sourceWidth = width;
	p.sourceHeight = height;
	// Only the window follows the decoded size; the output size stays. With 4000 columns decoded
	// as 2000, a left edge of 1000 becomes 500.
	p.left *= sx, p.right *= sx;
	p.top *= sy, p.bottom *= sy;
	return p;
}

std::size_t scalerBytes(const ScalePlan &p)
{
	// Counted in double, so that the products of large sizes do not wrap round.
	const double out = static_cast<double>(p.width) * p.height;
	// A decoded row, in linear light, and the decoder's own rows.
	double bytes = static_cast<double>(p.sourceWidth) * 32 + out * 3;
	if (!copies(p)) {
		// An upper bound on the taps of a column: the kernel spans 4 scales. Each tap is an int
		// and a float; the 4 and 12 are the column's start and its filtered pixel, and out * 12 is
		// the sums. Keep this in step with the vectors that the constructor sizes.
		const double taps = 4 * filterScale((p.right - p.left) / p.width) + 3;
		bytes += p.width * (taps * sizeof(float) * 2 + 4 + 12) + out * 12 + p.height * 4.0;
	}
	return bytes > 1e18 ? std::size_t(-1) : static_cast<std::size_t>(bytes);
}

RowScaler::RowScaler(const ScalePlan &plan, std::array<uint8_t, 3> background)
    : plan_(plan), background_(background), copy_(copies(plan))
{
	// The window tests are negated so that a NaN edge is refused too.
	if (plan.width <= 0 || plan.height <= 0 || plan.sourceWidth <= 0 || plan.sourceHeight <= 0 ||
	    !(plan.right > plan.left) || !(plan.bottom > plan.top))
		throw ToolError("cannot scale the picture to " + std::to_string(plan.width) + " x " +
		                std::to_string(plan.height));
	if (copy_) {
		copied_.width = plan.width;
		copied_.height = plan.height;
		copied_.rgb.resize(static_cast<std::size_t>(plan.width) * plan.height * 3);
		return;
	}
	// Across: the taps of each output column.
	const double step = (plan.right - plan.left) / plan.width;
	const double scale = filterScale(step);
	// Starts inverted, so that the first tap sets both ends.
	firstColumn_ = plan.sourceWidth - 1;
	lastColumn_ = 0;
	columnStart_.reserve(static_cast<std::size_t>(plan.width) + 1);
	for (int i = 0; i < plan.width; ++i) {
		columnStart_.push_back(static_cast<uint32_t>(columnTaps_.size()));
		const double centre = plan.left + (i + 0.5) * step;
		// Source pixel k has its centre at k + 0.5, hence the half. With left 0 and a step of 2,
		// column 0 has its centre at 1 and a reach of 4, so k runs from -3 to 4.
		const auto from = static_cast<long>(std::ceil(centre - 2 * scale - 0.5));
		const auto to = static_cast<long>(std::floor(centre + 2 * scale - 0.5));
		double total = 0;
		const std::size_t first = columnTaps_.size();
		for (long k = from; k <= to; ++k) {
			const double w = mitchell((static_cast<double>(k) + 0.5 - centre) / scale);
			if (w == 0)
				continue;
			// Columns beyond an edge become the edge column, and their weights merge into one tap:
			// in the example above, -3 to 0 all add to source 0.
			const int source = static_cast<int>(std::clamp<long>(k, 0, plan.sourceWidth - 1));
			total += w;
			if (columnTaps_.size() > first && columnTaps_.back().source == source)
				columnTaps_.back().weight += static_cast<float>(w);
			else
				columnTaps_.push_back({source, static_cast<float>(w)});
			firstColumn_ = std::min(firstColumn_, source);
			lastColumn_ = std::max(lastColumn_, source);
		}
		// Makes the weights of a column add up to 1, so a flat colour stays as it is.
		for (std::size_t t = first; t < columnTaps_.size(); ++t)
			columnTaps_[t].weight = static_cast<float>(columnTaps_[t].weight / total);
	}
	// One entry more than there are columns, so that the last column's taps end where
	// columnStart_[i + 1] says.
	columnStart_.push_back(static_cast<uint32_t>(columnTaps_.size()));
	rowStep_ = (plan.bottom - plan.top) / plan.height;
	rowScale_ = filterScale(rowStep_);
	linear_.resize(static_cast<std::size_t>(plan.sourceWidth) * 3);
	filtered_.resize(static_cast<std::size_t>(plan.width) * 3);
	sums_.assign(static_cast<std::size_t>(plan.width) * plan.height * 3, 0.0f);
	weights_.assign(static_cast<std::size_t>(plan.height), 0.0f);
}

void RowScaler::addRow(const uint8_t *rgba)
{
	// Rows are known only by the order of the calls, so rows outside the window must be passed as
	// well.
	const int y = nextRow_++;
	if (y >= plan_.sourceHeight)
		return;
	if (copy_) {
		const int top = static_cast<int>(plan_.top), left = static_cast<int>(plan_.left);
		if (y < top || y >= top + plan_.height)
			return;
		uint8_t *out = &copied_.rgb[static_cast<std::size_t>(y - top) * plan_.width * 3];
		for (int x = 0; x < plan_.width; ++x)
			for (int c = 0; c < 3; ++c)
				out[x * 3 + c] =
				    over(rgba + static_cast<std::size_t>(left + x) * 4, c, background_[c]);
		return;
	}
	// The rows that this one stands for: itself, and beyond an edge the
	// rows that repeat it.
	const double reach = 2 * rowScale_;
	double low = y, high = y;
	// The first row also stands for the rows above the picture, up to those the first output row
	// reaches. A picture one row high takes this branch and the next.
	if (y == 0)
		low = std::min(0.0, std::floor(plan_.top + 0.5 * rowStep_ - reach - 0.5));
	if (y == plan_.sourceHeight - 1)
		high = std::max(high, std::ceil(plan_.bottom - 0.5 * rowStep_ + reach));
	// The output rows whose centres lie within reach of this row. With top 0, a step of 2 and a
	// reach of 4, row 10 goes to output rows 3 to 6, whose centres are 7, 9, 11 and 13.
	const auto firstOut = static_cast<long>(
	    std::max(0.0, std::ceil((low + 0.5 - reach - plan_.top) / rowStep_ - 0.5)));
	const auto lastOut = static_cast<long>(std::min<double>(
	    plan_.height - 1, std::floor((high + 0.5 + reach - plan_.top) / rowStep_ - 0.5)));
	if (firstOut > lastOut)
		return;
	const Levels &l = levels();
	// Transparency is resolved on the 8-bit levels, before the change to linear light. Columns
	// outside this range keep old values, which no tap reads.
	for (int x = firstColumn_; x <= lastColumn_; ++x)
		for (int c = 0; c < 3; ++c)
			linear_[x * 3 + c] =
			    l.linear[over(rgba + static_cast<std::size_t>(x) * 4, c, background_[c])];
	for (int i = 0; i < plan_.width; ++i) {
		float r = 0, g = 0, b = 0;
		for (uint32_t t = columnStart_[i]; t < columnStart_[i + 1]; ++t) {
			const Tap &tap = columnTaps_[t];
			const float *px = &linear_[static_cast<std::size_t>(tap.source) * 3];
			r += px[0] * tap.weight, g += px[1] * tap.weight, b += px[2] * tap.weight;
		}
		filtered_[i * 3] = r, filtered_[i * 3 + 1] = g, filtered_[i * 3 + 2] = b;
	}
	for (long j = firstOut; j <= lastOut; ++j) {
		const double centre = plan_.top + (static_cast<double>(j) + 0.5) * rowStep_;
		double w = 0;
		// An inner row has one weight for each output row; an edge row adds up the weights of all
		// the rows it stands for.
		if (low == high) {
			w = mitchell((y + 0.5 - centre) / rowScale_);
		} else {
			const double from = std::max(low, std::ceil(centre - reach - 0.5));
			const double to = std::min(high, std::floor(centre + reach - 0.5));
			for (double v = from; v <= to; ++v)
				w += mitchell((v + 0.5 - centre) / rowScale_);
		}
		if (w == 0)
			continue;
		const auto fw = static_cast<float>(w);
		// The weight is summed beside the pixels, and finish() divides by it.
		weights_[j] += fw;
		float *sum = &sums_[static_cast<std::size_t>(j) * plan_.width * 3];
		for (int k = 0; k < plan_.width * 3; ++k)
			sum[k] += filtered_[k] * fw;
	}
}

RgbImage RowScaler::finish()
{
	// Moves the picture out, so finish() can be called only once.
	if (copy_)
		return std::move(copied_);
	RgbImage out;
	out.width = plan_.width;
	out.height = plan_.height;
	out.rgb.resize(sums_.size());
	for (int j = 0; j < plan_.height; ++j) {
		// An output row that no source row reached has a zero sum; dividing by 1 makes it black
		// instead of NaN.
		const float w = weights_[j] != 0 ? weights_[j] : 1.0f;
		const std::size_t at = static_cast<std::size_t>(j) * plan_.width * 3;
		for (int k = 0; k < plan_.width * 3; ++k)
			out.rgb[at + k] = toLevel(sums_[at + k] / w);
	}
	return out;
}

namespace {

std::string megabytes(std::size_t bytes)
{
	return std::to_string((bytes + (std::size_t(1) << 20) - 1) >> 20) + " MB";
}

} // namespace

ScalePlan plannedScale(const std::string &path, const ScalePlanner &planner, int width, int height)
{
	const ScalePlan plan = planner(width, height);
	// The size is reckoned from the plan alone, before any scaler is built.
	if (const std::size_t need = scalerBytes(plan); need > SCALER_BYTE_LIMIT)
		throw ToolError(path + ": scaling the picture of " + std::to_string(width) + " x " +
		                std::to_string(height) + " to " + std::to_string(plan.width) + " x " +
		                std::to_string(plan.height) + " takes " + megabytes(need) +
		                ", more than the " + megabytes(SCALER_BYTE_LIMIT) + " allowed");
	return plan;
}

RgbImage scaleDecodedPicture(const DecodedPicture &picture, const std::string &name,
                             const ScalePlanner &planner, std::array<uint8_t, 3> background)
{
	// Negative sides count as 0 instead of wrapping to huge values, and four times the product of
	// two ints still fits in 64 bits.
	const uint64_t pixels =
	    uint64_t(std::max(picture.width, 0)) * uint64_t(std::max(picture.height, 0));
	// addRow() takes a bare pointer and cannot check its length, so the buffer must hold exactly
	// the rows read below.
	if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != pixels * 4)
		throw ToolError(name + ": the decoded picture of " + std::to_string(picture.width) + " x " +
		                std::to_string(picture.height) + " holds " +
		                std::to_string(picture.rgba.size()) + " bytes, not 4 a pixel");
	// The side has its own limit: 70000 x 1 is few pixels but is refused.
	if (pixels > PIXEL_LIMIT || uint64_t(picture.width) > SIDE_LIMIT ||
	    uint64_t(picture.height) > SIDE_LIMIT)
		throw ToolError(name + ": the picture is " + std::to_string(picture.width) + " x " +
		                std::to_string(picture.height) + " pixels, too many to decode (more than " +
		                std::to_string(PIXEL_LIMIT) + ", or a side of more than " +
		                std::to_string(SIDE_LIMIT) + ")");
	const ScalePlan plan = plannedScale(name, planner, picture.width, picture.height);
	RowScaler scaler(planForDecodedSize(plan, picture.width, picture.height), background);
	for (int y = 0; y < picture.height; ++y)
		scaler.addRow(picture.rgba.data() + static_cast<std::size_t>(y) * picture.width * 4);
	return scaler.finish();
}

} // namespace placard
