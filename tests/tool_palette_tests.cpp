// The colours of a built picture by mode family: a palette made for the
// picture from mode 18 up, the mode's fixed colours below it.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>

#include "tool/common/kit_modes.h"
#include "tool/image/image.h"
#include "tool/image/image_transforms.h"

namespace placard {
namespace {

RgbImage gradient(int w, int h)
{
	RgbImage image{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 3)};
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			uint8_t *p = &image.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
			p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
			p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
			p[2] = static_cast<uint8_t>(255 - (x + y) * 255 / (w + h - 2));
		}
	return image;
}

RgbImage twoColours(int w, int h, Rgb6 a, Rgb6 b)
{
	RgbImage image{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 3)};
	for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
		const Rgb6 c = i % 3 == 0 ? a : b;
		image.rgb[i * 3] = static_cast<uint8_t>((c.r << 2) | (c.r >> 4));
		image.rgb[i * 3 + 1] = static_cast<uint8_t>((c.g << 2) | (c.g >> 4));
		image.rgb[i * 3 + 2] = static_cast<uint8_t>((c.b << 2) | (c.b >> 4));
	}
	return image;
}

TEST(ToolPalette, RulesPerModeFamily)
{
	struct Case {
		int mode;
		bool writesPalette;
		int minCount, maxCount; // paletteCount
		int colours;            // indices used lie below this
	};
	const std::vector<Case> cases = {
	    {25, true, 15, 255, 256}, {19, true, 15, 255, 256}, {18, true, 15, 15, 16},
	    {29, true, 15, 15, 16},   {13, false, 0, 0, 16},    {16, false, 0, 0, 16},
	    {4, false, 0, 0, 4},      {6, false, 0, 0, 2},      {17, false, 0, 0, 2},
	};
	const RgbImage image = gradient(64, 48);
	for (const Case &c : cases) {
		const KitMode &mode = *findKitMode(c.mode);
		const Quantized q = quantizePicture(image, mode, {});
		EXPECT_EQ(q.picture.writesPalette, c.writesPalette) << c.mode;
		EXPECT_GE(q.picture.paletteCount, c.minCount) << c.mode;
		EXPECT_LE(q.picture.paletteCount, c.maxCount) << c.mode;
		std::set<int> used(q.picture.pixels.begin(), q.picture.pixels.end());
		EXPECT_LT(*used.rbegin(), c.colours) << c.mode;
		EXPECT_GT(used.size(), 1u) << c.mode;
		if (!c.writesPalette) { // the mode's own colours stay
			EXPECT_EQ(q.picture.palette, startPalette(mode)) << c.mode;
		}
	}
}

TEST(ToolPalette, FewExactColoursAreKeptAndReservedColoursStandExactly)
{
	const Rgb6 teal{0, 40, 40}, sand{60, 50, 30}, frame{1, 2, 3};
	const RgbImage image = twoColours(20, 10, teal, sand);
	QuantizeOptions options;
	options.reserved = {frame};
	const Quantized q = quantizePicture(image, *findKitMode(25), options);
	EXPECT_TRUE(q.exact);
	EXPECT_EQ(q.picture.paletteCount, 15); // padded so that the palette is present
	ASSERT_EQ(q.reservedIndex.size(), 1u);
	EXPECT_EQ(q.picture.palette[q.reservedIndex[0]], frame);
	for (std::size_t i = 0; i < q.picture.pixels.size(); ++i)
		EXPECT_EQ(q.picture.palette[q.picture.pixels[i]], i % 3 == 0 ? teal : sand);

	// Too many colours: libimagequant makes the palette; the reserved
	// colour still stands in it exactly, and black leads it when asked.
	options.blackFirst = true;
	const Quantized many = quantizePicture(gradient(64, 48), *findKitMode(18), options);
	EXPECT_FALSE(many.exact);
	EXPECT_EQ(many.picture.palette[many.reservedIndex[0]], frame);
	EXPECT_EQ(many.picture.palette[0], (Rgb6{0, 0, 0}));

	// A picture in the EGA colours keeps them in mode 13, index for index.
	const Quantized ega =
	    quantizePicture(twoColours(9, 9, {0, 0, 42}, {63, 63, 21}), *findKitMode(13), {});
	EXPECT_TRUE(ega.exact);
	EXPECT_EQ(ega.picture.pixels[0], 1);
	EXPECT_EQ(ega.picture.pixels[1], 14);
}

TEST(ToolPalette, CgaModesUseTheirFourColours)
{
	// Light cyan and light magenta are two of the four colours of mode 4;
	// a grey in between is dithered from them, never a colour it lacks.
	const Quantized q =
	    quantizePicture(twoColours(30, 30, {21, 63, 63}, {63, 21, 63}), *findKitMode(4), {});
	EXPECT_TRUE(q.exact);
	EXPECT_EQ(q.picture.pixels[0], 1);
	EXPECT_EQ(q.picture.pixels[1], 2);
	const Quantized grey =
	    quantizePicture(twoColours(30, 30, {32, 32, 32}, {32, 32, 32}), *findKitMode(4), {});
	std::set<int> used(grey.picture.pixels.begin(), grey.picture.pixels.end());
	EXPECT_GT(used.size(), 1u); // dithered
	const Quantized flat =
	    quantizePicture(twoColours(30, 30, {32, 32, 32}, {32, 32, 32}), *findKitMode(4),
	                    QuantizeOptions{Dither::None, {}, false});
	EXPECT_EQ(std::set<int>(flat.picture.pixels.begin(), flat.picture.pixels.end()).size(), 1u);
}

TEST(ToolPicture, FitAndCropKeepProportionsAsAMonitorShowsTheMode)
{
	enum Kind { Fit, FitNoUpscale, Crop, Around };
	struct Case {
		Kind kind;
		int mode, w, h;
		int scaledW, scaledH, keptW, keptH, cropX, x, y;
	};
	const std::vector<Case> cases = {
	    {Fit, 25, 1920, 1080, 640, 360, 640, 360, 0, 0, 0}, // square pixels
	    {Fit, 25, 1000, 2000, 240, 480, 240, 480, 0, 0, 0},
	    {Fit, 13, 640, 480, 320, 200, 320, 200, 0, 0, 0},   // 4:3 fills a 320 x 200 screen
	    {Fit, 13, 1920, 1080, 320, 150, 320, 150, 0, 0, 0}, // pixels 1.2 times as tall as wide
	    {Fit, 6, 800, 600, 640, 200, 640, 200, 0, 0, 0},
	    // A 4:3 picture that fits already still gets the mode's proportions,
	    // scaled up to fill the screen, or kept at its size in both ways.
	    {Fit, 16, 384, 288, 640, 350, 640, 350, 0, 0, 0},
	    {Fit, 24, 384, 288, 640, 400, 640, 400, 0, 0, 0},
	    {FitNoUpscale, 16, 384, 288, 384, 210, 384, 210, 0, 0, 0},
	    {FitNoUpscale, 21, 300, 300, 180, 300, 180, 300, 0, 0, 0},
	    {Fit, 25, 640, 480, 640, 480, 640, 480, 0, 0, 0},
	    // Crop covers the screen and keeps the middle.
	    {Crop, 25, 1920, 1080, 853, 480, 640, 480, 106, 0, 0},
	    // A portrait photo in mode 16: the screen's height, centred.
	    {Around, 16, 600, 900, 320, 350, 320, 350, 0, 160, 0},
	};
	for (const Case &c : cases) {
		PlacementOptions o;
		o.fit = c.kind != Crop;
		o.crop = c.kind == Crop;
		o.upscale = c.kind != FitNoUpscale;
		o.fullScreen = c.kind == Around;
		o.position = c.kind == Around || c.kind == Crop ? Position::Center : Position::TopLeft;
		const Layout l = planLayout(c.w, c.h, *findKitMode(c.mode), o);
		const std::string what = std::to_string(c.mode) + ": " + std::to_string(c.w) + " x " +
		                         std::to_string(c.h) + " kind " + std::to_string(c.kind);
		EXPECT_EQ(l.scaledWidth, c.scaledW) << what;
		EXPECT_EQ(l.scaledHeight, c.scaledH) << what;
		EXPECT_EQ(l.width, c.keptW) << what;
		EXPECT_EQ(l.height, c.keptH) << what;
		EXPECT_EQ(l.cropX, c.cropX) << what;
		EXPECT_EQ(l.x, c.x) << what;
		EXPECT_EQ(l.y, c.y) << what;
	}
	// Every position on a 640 x 480 screen for a 100 x 60 picture.
	struct Place {
		const char *name;
		int x, y;
	};
	for (const Place &p : std::vector<Place>{{"top-left", 0, 0},
	                                         {"top", 270, 0},
	                                         {"bottom-right", 540, 420},
	                                         {"center", 270, 210},
	                                         {"left", 0, 210}}) {
		PlacementOptions o;
		o.fullScreen = true;
		ASSERT_TRUE(parsePosition(p.name, o.position)) << p.name;
		const Layout l = planLayout(100, 60, *findKitMode(25), o);
		EXPECT_EQ(l.x, p.x) << p.name;
		EXPECT_EQ(l.y, p.y) << p.name;
	}
}

TEST(ToolPicture, OrderedDitherMixesTwoColoursInAPattern)
{
	// Mid grey in the black and white mode: half the pixels white, in the
	// regular pattern of an 8 x 8 Bayer matrix (the same every 8 pixels).
	RgbImage grey{16, 16, std::vector<uint8_t>(16 * 16 * 3, 128)};
	QuantizeOptions o;
	o.dither = Dither::Ordered;
	const Quantized q = quantizePicture(grey, *findKitMode(6), o);
	const auto &p = q.picture.pixels;
	EXPECT_EQ(std::count(p.begin(), p.end(), 1), 128);
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(p[y * 16 + x], p[(y + 8) * 16 + x + 8]);
	o.dither = Dither::None;
	const Quantized flat = quantizePicture(grey, *findKitMode(6), o);
	EXPECT_EQ(std::set<int>(flat.picture.pixels.begin(), flat.picture.pixels.end()).size(), 1u);
}

} // namespace
} // namespace placard
