// Where the emulated screen goes in the window, how large the window opens,
// and how mouse motion becomes motion in the screen's pixels.
#pragma once

#include "pc/settings.h"

namespace placard {

struct ViewRect {
	int x = 0;
	int y = 0;
	int w = 0;
	int h = 0;
	bool operator==(const ViewRect &) const = default;
};

// The largest rectangle of a window of windowW x windowH pixels that shows a
// screen of screenW x screenH pixels in the proportions of a 4:3 monitor
// (Aspect::Monitor, whatever the mode) or with square pixels
// (Aspect::Square), centred; the rest of the window is border. Empty when
// either size is not positive.
ViewRect fitScreen(int windowW, int windowH, int screenW, int screenH, Aspect aspect);

// How the screen reaches its place in the window. The screen is first
// enlarged by whole multiples with nearest neighbour to `sharpW` x `sharpH`,
// then, where that is not yet the view's size, smoothly (linear) to the
// view. Scale::Sharp: the largest multiple of each side that fits the 4:3
// (or square) view. Scale::Nearest: no whole-multiple stage; nearest
// neighbour straight to the view. Scale::Integer: the view itself is the
// whole multiple (the largest of each side that fits the 4:3 view; with
// square pixels the same for both), centred on black; a window too small
// for one whole screen gets it smoothly made smaller instead.
struct ScalePlan {
	ViewRect view;
	int sharpW = 0; // 0: nearest neighbour straight to the view
	int sharpH = 0;
	bool smooth() const { return sharpW > 0 && (sharpW != view.w || sharpH != view.h); }
	bool operator==(const ScalePlan &) const = default;
};
ScalePlan planScale(int windowW, int windowH, int screenW, int screenH, Aspect aspect, Scale scale);

struct WindowSize {
	int w = 0;
	int h = 0;
	bool operator==(const WindowSize &) const = default;
};

// The size a window opens at on a desktop with usableW x usableH pixels
// free: 4:3, a whole multiple of 320 x 240 (at least 640 x 480) that leaves
// a tenth of the desktop free; on a desktop too small for that, 4:3 in nine
// tenths of it.
WindowSize comfortableWindowSize(int usableW, int usableH);

// The size a window showing a screenW x screenH mode should have on that
// desktop: the comfortable size, unless that would show the mode smaller
// than it is (1024 x 768 in 960 x 720, its text resampled and soft); then
// the largest whole multiple of the mode (in the view's proportions) that
// fits the usable area, when one does.
WindowSize windowSizeForMode(int usableW, int usableH, int screenW, int screenH, Aspect aspect);

// Counts of mouse motion (as the desktop reports them: mouse counts, or
// pixels of its pointer) for one pixel of the emulated mode. The viewer
// scrolls a line when the mouse is 5 pixels from its rest position and then
// puts it back, so a line takes 60 counts, about 1.5 mm on a 1000 dpi
// mouse: a small deliberate movement scrolls one line, and slow creeping
// does not run through several. The rate is the same whatever the window's
// size; scaling by the shown size (what SDL does for a renderer's logical
// size) would make a 640 x 480 mode in a 960 x 720 window scroll a line
// every 8 counts, a fifth of a millimetre.
constexpr int MOUSE_COUNTS_PER_PIXEL = 12;

// Mouse motion in counts to motion in pixels of the emulated mode. Fractions
// of a pixel are kept for the next motion, so slow motion is not lost and
// motion to and fro cancels out.
class MotionScaler {
public:
	explicit MotionScaler(int countsPerPixel = MOUSE_COUNTS_PER_PIXEL);
	// Forgets the fractions kept (a new mode).
	void reset();
	// Motion (dx, dy) in counts to motion (outDx, outDy) in pixels.
	void scale(int dx, int dy, int &outDx, int &outDy);

private:
	long long countsPerPixel_ = MOUSE_COUNTS_PER_PIXEL;
	long long restX_ = 0; // counts not yet given out as pixels
	long long restY_ = 0;
};

} // namespace placard
