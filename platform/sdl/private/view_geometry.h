// Where the emulated screen goes in the window, how large the window opens,
// and how mouse motion in the window becomes motion in the screen's pixels.
#pragma once

#include "platform/settings.h"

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

// Mouse motion in window pixels to motion in pixels of the emulated mode at
// the scale the screen is shown at, so the emulated mouse moves as far over
// the picture as the hand would move a pointer over it. Fractions of a
// pixel are kept for the next motion, so slow motion is not lost.
class MotionScaler {
public:
	// The screen is screenW x screenH pixels and shown in `view` (window
	// pixels). Forgets any fractions kept.
	void setScale(const ViewRect &view, int screenW, int screenH);
	// Window motion (dx, dy) to screen motion (outDx, outDy).
	void scale(int dx, int dy, int &outDx, int &outDy);

private:
	int screenW_ = 1;
	int screenH_ = 1;
	int viewW_ = 1;
	int viewH_ = 1;
	long long restX_ = 0; // in units of 1 / viewW_ screen pixels
	long long restY_ = 0;
};

} // namespace placard
