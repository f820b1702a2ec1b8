// Where the emulated screen goes in the window, how large the window opens,
// and mouse motion as motion in the screen's pixels.
#include "display/view_geometry.h"

#include <algorithm>

namespace placard {

namespace {

// The largest rectangle of proportions propW:propH in the window, centred.
ViewRect fitProportions(int windowW, int windowH, long long propW, long long propH)
{
	ViewRect view;
	if (windowW <= 0 || windowH <= 0 || propW <= 0 || propH <= 0)
		return view;
	if (windowW * propH <= windowH * propW) {
		view.w = windowW;
		view.h = static_cast<int>((windowW * propH + propW / 2) / propW);
	} else {
		view.h = windowH;
		view.w = static_cast<int>((windowH * propW + propH / 2) / propH);
	}
	view.w = std::clamp(view.w, 1, windowW);
	view.h = std::clamp(view.h, 1, windowH);
	view.x = (windowW - view.w) / 2;
	view.y = (windowH - view.h) / 2;
	return view;
}

} // namespace

ViewRect fitScreen(int windowW, int windowH, int screenW, int screenH, Aspect aspect)
{
	if (screenW <= 0 || screenH <= 0)
		return {};
	// A PC monitor shows every mode on the same 4:3 tube, so a mode's pixels
	// are as wide as 4:3 makes them (320 x 200: 1.2 times as tall as wide).
	if (aspect == Aspect::Monitor)
		return fitProportions(windowW, windowH, 4, 3);
	return fitProportions(windowW, windowH, screenW, screenH);
}

ScalePlan planScale(int windowW, int windowH, int screenW, int screenH, Aspect aspect, Scale scale)
{
	ScalePlan plan;
	plan.view = fitScreen(windowW, windowH, screenW, screenH, aspect);
	if (plan.view.w <= 0 || scale == Scale::Nearest)
		return plan;
	int kx = std::max(1, plan.view.w / screenW);
	int ky = std::max(1, plan.view.h / screenH);
	if (aspect == Aspect::Square)
		kx = ky = std::min(kx, ky);
	plan.sharpW = screenW * kx;
	plan.sharpH = screenH * ky;
	// A window too small for the screen even once shows it smoothly made
	// smaller, as sharp scaling does, rather than cut off.
	if (scale == Scale::Integer && plan.sharpW <= windowW && plan.sharpH <= windowH) {
		plan.view.w = plan.sharpW;
		plan.view.h = plan.sharpH;
		plan.view.x = (windowW - plan.view.w) / 2;
		plan.view.y = (windowH - plan.view.h) / 2;
	}
	return plan;
}

WindowSize comfortableWindowSize(int usableW, int usableH)
{
	const int freeW = usableW - usableW / 10;
	const int freeH = usableH - usableH / 10;
	const int multiple = std::min(freeW / 320, freeH / 240);
	if (multiple >= 2)
		return {320 * multiple, 240 * multiple};
	const ViewRect fit = fitProportions(freeW, freeH, 4, 3);
	if (fit.w < 1)
		return {640, 480};
	return {fit.w, fit.h};
}

WindowSize windowSizeForMode(int usableW, int usableH, int screenW, int screenH, Aspect aspect)
{
	const WindowSize comfortable = comfortableWindowSize(usableW, usableH);
	if (screenW <= 0 || screenH <= 0)
		return comfortable;
	const ViewRect shown = fitScreen(comfortable.w, comfortable.h, screenW, screenH, aspect);
	if (shown.w >= screenW && shown.h >= screenH)
		return comfortable;
	// The view's own proportions at one screen pixel a pixel across: a 4:3
	// monitor's, or the mode's with square pixels.
	const long long w = screenW;
	const long long h = aspect == Aspect::Monitor ? (w * 3 + 2) / 4 : screenH;
	const long long k = std::min(usableW / w, usableH / h);
	if (k < 1)
		return comfortable;
	return {static_cast<int>(k * w), static_cast<int>(k * h)};
}

MotionScaler::MotionScaler(int countsPerPixel) : countsPerPixel_(std::max(countsPerPixel, 1))
{
}

void MotionScaler::reset()
{
	restX_ = 0;
	restY_ = 0;
}

void MotionScaler::scale(int dx, int dy, int &outDx, int &outDy)
{
	// Division truncates towards zero and the remainder keeps its sign, so
	// motion to and fro cancels out exactly.
	restX_ += dx;
	restY_ += dy;
	const long long x = restX_ / countsPerPixel_;
	const long long y = restY_ / countsPerPixel_;
	restX_ -= x * countsPerPixel_;
	restY_ -= y * countsPerPixel_;
	outDx = static_cast<int>(x);
	outDy = static_cast<int>(y);
}

} // namespace placard
