// What happens to a picture between reading it and mapping its colours:
// laid over the background where it is transparent, scaled to the screen
// as a 4:3 monitor shows the mode, cropped, and placed on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tool/common/kit_modes.h"
#include "tool/image/image.h"
#include "tool/image/image_scaler.h"

namespace placard {

enum class Position {
	TopLeft,
	Top,
	TopRight,
	Left,
	Center,
	Right,
	BottomLeft,
	Bottom,
	BottomRight
};

// "center" (or "centre"), "top-left", "top", ...; false for anything else.
bool parsePosition(std::string_view text, Position &position);
// "center, top-left, top, top-right, left, right, bottom-left, bottom, bottom-right"
const char *positionNames();

struct PlacementOptions {
	bool fit = false;        // scale to fill the screen (keeping the proportions)
	bool crop = false;       // scale to cover the screen and cut what lies beyond it
	bool upscale = true;     // with fit or crop: a smaller picture may grow
	bool fullScreen = false; // the rows cover the screen, the background around the picture
	Position position = Position::TopLeft;
};

// Where the picture goes: scaled to scaledWidth x scaledHeight, the part
// from (cropX, cropY) of width x height kept, and placed at (x, y).
struct Layout {
	int scaledWidth = 0;
	int scaledHeight = 0;
	int cropX = 0;
	int cropY = 0;
	int width = 0;
	int height = 0;
	int x = 0;
	int y = 0;
};

// The layout of a picture of w x h square pixels on the mode's screen. With
// fit or crop the picture keeps the proportions that it has as a 4:3
// monitor shows the mode, also when it fits already; without either it
// keeps its size.
Layout planLayout(int w, int h, const KitMode &mode, const PlacementOptions &options);

// The scaling that the layout asks of a picture of w x h: the part of it
// that reaches the screen, found from the screen back, scaled straight to
// its size there.
ScalePlan scalePlan(const Layout &layout, int w, int h);

// Resampled with a Mitchell filter in linear light.
RgbImage resizeImage(const RgbImage &image, int width, int height);
// The part of the image that `plan` keeps, scaled to its size (an image
// already in memory: art drawn by the tool).
RgbImage scaleImage(const RgbImage &image, const ScalePlan &plan);

// The picture's colour indices placed at (x, y) on a screen of w x h that
// shows `background` everywhere else.
std::vector<uint8_t> placeOnScreen(const std::vector<uint8_t> &pixels, int width, int height, int x,
                                   int y, int screenWidth, int screenHeight, uint8_t background);

} // namespace placard
