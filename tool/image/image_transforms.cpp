// Compositing, scaling, cropping and placing a picture on the screen.
//
// Proportions are those of a 4:3 monitor: a mode's pixel is (4/3) / (W/H)
// times as wide as it is tall, so a picture of w x h square pixels shown at
// its proportions takes h' rows and w / (h * aspect) * h' columns.
#include "tool/image/image_transforms.h"

#include <algorithm>
#include <cmath>

#include "tool/common/tool_error.h"

namespace placard {

namespace {

struct PositionName {
	const char *name;
	Position position;
};
constexpr PositionName POSITIONS[] = {
    {"center", Position::Center},      {"centre", Position::Center},
    {"top-left", Position::TopLeft},   {"top", Position::Top},
    {"top-right", Position::TopRight}, {"left", Position::Left},
    {"right", Position::Right},        {"bottom-left", Position::BottomLeft},
    {"bottom", Position::Bottom},      {"bottom-right", Position::BottomRight},
};

// 0 at the left or top, 1 in the middle, 2 at the right or bottom.
int column(Position p)
{
	switch (p) {
	case Position::TopLeft:
	case Position::Left:
	case Position::BottomLeft:
		return 0;
	case Position::Top:
	case Position::Center:
	case Position::Bottom:
		return 1;
	default:
		return 2;
	}
}

int row(Position p)
{
	switch (p) {
	case Position::TopLeft:
	case Position::Top:
	case Position::TopRight:
		return 0;
	case Position::Left:
	case Position::Center:
	case Position::Right:
		return 1;
	default:
		return 2;
	}
}

// The offset of a span of `size` within `room` (either may be larger).
int align(int room, int size, int where)
{
	return where == 0 ? 0 : where == 1 ? (room - size) / 2 : room - size;
}

} // namespace

bool parsePosition(std::string_view text, Position &position)
{
	for (const PositionName &p : POSITIONS)
		if (text == p.name) {
			position = p.position;
			return true;
		}
	return false;
}

const char *positionNames()
{
	return "center, top-left, top, top-right, left, right, bottom-left, bottom, bottom-right";
}

Layout planLayout(int w, int h, const KitMode &mode, const PlacementOptions &o)
{
	Layout l;
	l.scaledWidth = w;
	l.scaledHeight = h;
	if ((o.fit || o.crop) && w > 0 && h > 0) {
		// Rows of the picture shown at its proportions, to fill the screen
		// (fit) or to cover it (crop).
		const double aspect = pixelAspect(mode);
		const double columnsPerRow = static_cast<double>(w) / (h * aspect);
		const double rowsToFillWidth = mode.width / columnsPerRow;
		double rows = o.crop ? std::max<double>(mode.height, rowsToFillWidth)
		                     : std::min<double>(mode.height, rowsToFillWidth);
		// No source pixel grows to more than one screen pixel either way.
		if (!o.upscale)
			rows = std::min(rows, h * std::min(1.0, aspect));
		const int height = std::max(1, static_cast<int>(std::lround(rows)));
		const int width = std::max(1, static_cast<int>(std::lround(rows * columnsPerRow)));
		l.scaledHeight = o.crop ? height : std::min(height, mode.height);
		l.scaledWidth = o.crop ? width : std::min(width, mode.width);
	}
	l.width = std::min(l.scaledWidth, mode.width);
	l.height = std::min(l.scaledHeight, mode.height);
	if (o.crop) {
		l.cropX = align(l.scaledWidth, l.width, column(o.position));
		l.cropY = align(l.scaledHeight, l.height, row(o.position));
	}
	if (o.fullScreen) {
		l.x = align(mode.width, l.width, column(o.position));
		l.y = align(mode.height, l.height, row(o.position));
	}
	return l;
}

ScalePlan scalePlan(const Layout &l, int w, int h)
{
	ScalePlan p;
	p.sourceWidth = w;
	p.sourceHeight = h;
	const double sx = static_cast<double>(w) / l.scaledWidth;
	const double sy = static_cast<double>(h) / l.scaledHeight;
	p.left = l.cropX * sx;
	p.right = (l.cropX + l.width) * sx;
	p.top = l.cropY * sy;
	p.bottom = (l.cropY + l.height) * sy;
	p.width = l.width;
	p.height = l.height;
	return p;
}

RgbImage resizeImage(const RgbImage &image, int width, int height)
{
	ScalePlan plan;
	plan.sourceWidth = image.width;
	plan.sourceHeight = image.height;
	plan.right = image.width;
	plan.bottom = image.height;
	plan.width = width;
	plan.height = height;
	return scaleImage(image, plan);
}

RgbImage scaleImage(const RgbImage &image, const ScalePlan &plan)
{
	RowScaler scaler(plan, {0, 0, 0});
	std::vector<uint8_t> row(static_cast<std::size_t>(image.width) * 4, 255);
	for (int y = 0; y < image.height; ++y) {
		for (int x = 0; x < image.width; ++x)
			std::copy_n(&image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3], 3,
			            &row[static_cast<std::size_t>(x) * 4]);
		scaler.addRow(row.data());
	}
	return scaler.finish();
}

std::vector<uint8_t> placeOnScreen(const std::vector<uint8_t> &pixels, int width, int height, int x,
                                   int y, int screenWidth, int screenHeight, uint8_t background)
{
	std::vector<uint8_t> screen(static_cast<std::size_t>(screenWidth) * screenHeight, background);
	for (int r = 0; r < height; ++r)
		std::copy_n(&pixels[static_cast<std::size_t>(r) * width], width,
		            &screen[static_cast<std::size_t>(y + r) * screenWidth + x]);
	return screen;
}

} // namespace placard
