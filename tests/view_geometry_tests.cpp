// Where the window shows the emulated screen, the size it opens at, and
// mouse motion in the screen's pixels.
#include <gtest/gtest.h>

#include "display/view_geometry.h"

namespace placard {
namespace {

struct FitCase {
	int windowW, windowH, screenW, screenH;
	Aspect aspect;
	ViewRect expected;
};

TEST(SdlViewGeometry, ScreenFillsTheWindowAt4To3OrSquarePixels)
{
	const FitCase cases[] = {
	    // Every mode shows at 4:3 on a monitor, text mode's 720 x 400 too.
	    {640, 480, 640, 480, Aspect::Monitor, {0, 0, 640, 480}},
	    {960, 720, 320, 200, Aspect::Monitor, {0, 0, 960, 720}},
	    {960, 720, 720, 400, Aspect::Monitor, {0, 0, 960, 720}},
	    {960, 720, 640, 350, Aspect::Monitor, {0, 0, 960, 720}},
	    {960, 720, 320, 480, Aspect::Monitor, {0, 0, 960, 720}},
	    {1280, 960, 1024, 768, Aspect::Monitor, {0, 0, 1280, 960}},
	    // A wide window: borders left and right.
	    {1920, 1080, 640, 480, Aspect::Monitor, {240, 0, 1440, 1080}},
	    {1000, 600, 320, 200, Aspect::Monitor, {100, 0, 800, 600}},
	    // A tall window: borders above and below.
	    {800, 700, 640, 400, Aspect::Monitor, {0, 50, 800, 600}},
	    // Odd sizes round to the nearest pixel and centre.
	    {641, 481, 640, 480, Aspect::Monitor, {0, 0, 641, 481}},
	    {1001, 601, 640, 480, Aspect::Monitor, {100, 0, 801, 601}},
	    {100, 1000, 640, 480, Aspect::Monitor, {0, 462, 100, 75}},
	    // Square pixels keep the mode's own proportions.
	    {960, 720, 320, 200, Aspect::Square, {0, 60, 960, 600}},
	    {960, 720, 720, 400, Aspect::Square, {0, 93, 960, 533}},
	    {960, 720, 640, 480, Aspect::Square, {0, 0, 960, 720}},
	    {960, 720, 320, 480, Aspect::Square, {240, 0, 480, 720}},
	    // Nothing to show in, or nothing to show.
	    {0, 720, 640, 480, Aspect::Monitor, {}},
	    {960, -1, 640, 480, Aspect::Monitor, {}},
	    {960, 720, 0, 480, Aspect::Square, {}},
	};
	for (const FitCase &c : cases) {
		const ViewRect got = fitScreen(c.windowW, c.windowH, c.screenW, c.screenH, c.aspect);
		EXPECT_EQ(got, c.expected)
		    << c.windowW << "x" << c.windowH << " showing " << c.screenW << "x" << c.screenH
		    << (c.aspect == Aspect::Square ? " square" : " 4:3") << ": got " << got.x << ","
		    << got.y << " " << got.w << "x" << got.h;
	}
}

TEST(SdlViewGeometry, SharpAndIntegerScalingUseWholeMultiples)
{
	struct Case {
		int windowW, windowH, screenW, screenH;
		Aspect aspect;
		Scale scale;
		ScalePlan expected;
	};
	const Case cases[] = {
	    // Sharp: the largest whole multiple of each side, then smoothly on.
	    {960, 720, 640, 480, Aspect::Monitor, Scale::Sharp, {{0, 0, 960, 720}, 640, 480}},
	    {1280, 960, 640, 350, Aspect::Monitor, Scale::Sharp, {{0, 0, 1280, 960}, 1280, 700}},
	    {960, 720, 1024, 768, Aspect::Monitor, Scale::Sharp, {{0, 0, 960, 720}, 1024, 768}},
	    {1280, 960, 720, 400, Aspect::Monitor, Scale::Sharp, {{0, 0, 1280, 960}, 720, 800}},
	    {960, 720, 320, 200, Aspect::Square, Scale::Sharp, {{0, 60, 960, 600}, 960, 600}},
	    // A whole multiple already: nothing left for the smooth stage.
	    {1280, 960, 640, 480, Aspect::Monitor, Scale::Sharp, {{0, 0, 1280, 960}, 1280, 960}},
	    // Nearest: straight to the view.
	    {1280, 960, 640, 350, Aspect::Monitor, Scale::Nearest, {{0, 0, 1280, 960}, 0, 0}},
	    // Integer: the whole multiple is the view, centred.
	    {1100, 560, 640, 480, Aspect::Monitor, Scale::Integer, {{230, 40, 640, 480}, 640, 480}},
	    {1280, 960, 640, 350, Aspect::Monitor, Scale::Integer, {{0, 130, 1280, 700}, 1280, 700}},
	    {960, 720, 320, 200, Aspect::Monitor, Scale::Integer, {{0, 60, 960, 600}, 960, 600}},
	    {960, 720, 720, 400, Aspect::Square, Scale::Integer, {{120, 160, 720, 400}, 720, 400}},
	    // A window too small for the screen once: made smaller, not cut off.
	    {320, 240, 640, 480, Aspect::Monitor, Scale::Integer, {{0, 0, 320, 240}, 640, 480}},
	};
	for (const Case &c : cases) {
		const ScalePlan got =
		    planScale(c.windowW, c.windowH, c.screenW, c.screenH, c.aspect, c.scale);
		EXPECT_EQ(got, c.expected)
		    << c.windowW << "x" << c.windowH << " showing " << c.screenW << "x" << c.screenH
		    << ": got " << got.view.x << "," << got.view.y << " " << got.view.w << "x" << got.view.h
		    << " through " << got.sharpW << "x" << got.sharpH;
	}
}

TEST(SdlViewGeometry, WindowOpensAtAComfortableSize)
{
	const std::pair<WindowSize, WindowSize> cases[] = {
	    {{1920, 1050}, {960, 720}}, // a full HD desktop with a panel
	    {{2560, 1400}, {1600, 1200}},
	    {{1280, 1024}, {960, 720}},
	    {{1280, 800}, {960, 720}},
	    {{800, 600}, {640, 480}},
	    {{700, 500}, {600, 450}}, // too small for 640 x 480 and a
	                              // margin
	    {{0, 0}, {640, 480}},     // no desktop known
	};
	for (const auto &[desktop, expected] : cases)
		EXPECT_EQ(comfortableWindowSize(desktop.w, desktop.h), expected)
		    << desktop.w << "x" << desktop.h;
}

TEST(SdlViewGeometry, LargeModesOpenAtAWholeScale)
{
	struct Case {
		WindowSize desktop;
		WindowSize mode;
		Aspect aspect;
		WindowSize expected;
	};
	const Case cases[] = {
	    // 960 x 720 would show 1024 x 768 smaller: 1:1 where it fits; a
	    // desktop whose comfortable size is larger keeps that.
	    {{1280, 1024}, {1024, 768}, Aspect::Monitor, {1024, 768}},
	    {{1920, 1050}, {1024, 768}, Aspect::Square, {1024, 768}},
	    {{2560, 1600}, {1024, 768}, Aspect::Monitor, {1920, 1440}},
	    // No room for it once: the comfortable size, smaller.
	    {{1100, 760}, {1024, 768}, Aspect::Monitor, {640, 480}},
	    // Modes the comfortable size shows whole keep it.
	    {{1280, 1024}, {800, 600}, Aspect::Monitor, {960, 720}},
	    {{1280, 1024}, {640, 480}, Aspect::Monitor, {960, 720}},
	    {{1280, 1024}, {320, 200}, Aspect::Square, {960, 720}},
	    {{1280, 1024}, {0, 0}, Aspect::Monitor, {960, 720}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(windowSizeForMode(c.desktop.w, c.desktop.h, c.mode.w, c.mode.h, c.aspect),
		          c.expected)
		    << c.mode.w << "x" << c.mode.h << " on " << c.desktop.w << "x" << c.desktop.h;
}

TEST(SdlViewGeometry, MouseCountsBecomePixelsAtAFixedRate)
{
	MotionScaler scaler(12);
	int dx = 0;
	int dy = 0;
	scaler.scale(120, -36, dx, dy);
	EXPECT_EQ(dx, 10);
	EXPECT_EQ(dy, -3);

	// Slow motion, one count at a time, is not lost, and no single count
	// moves more than a pixel: 60 of them make the 5 pixels that take the
	// mouse just out of the viewer's band of 4.
	int sumY = 0;
	for (int i = 0; i < 60; ++i) {
		scaler.scale(0, 1, dx, dy);
		EXPECT_LE(dy, 1);
		sumY += dy;
	}
	EXPECT_EQ(sumY, 5);

	// To and fro cancels out exactly, also in fractions.
	int sumX = 0;
	sumY = 0;
	for (const int step : {7, 7, -7, 7, -7, -7, 30, -30, 11, -11}) {
		scaler.scale(step, -step, dx, dy);
		sumX += dx;
		sumY += dy;
	}
	EXPECT_EQ(sumX, 0);
	EXPECT_EQ(sumY, 0);

	// A new mode forgets the fractions kept.
	scaler.scale(11, -11, dx, dy);
	EXPECT_EQ(dx, 0);
	scaler.reset();
	scaler.scale(1, -1, dx, dy);
	EXPECT_EQ(dx, 0);
	EXPECT_EQ(dy, 0);
	scaler.scale(11, -11, dx, dy);
	EXPECT_EQ(dx, 1);
	EXPECT_EQ(dy, -1);
}

} // namespace
} // namespace placard
