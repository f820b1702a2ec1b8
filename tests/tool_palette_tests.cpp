// The colours of a built picture by mode family: a palette made for the
// picture from mode 18 up, the mode's fixed colours below it.
#include <gtest/gtest.h>

#include <set>

#include "tool/image.h"
#include "tool/kit_modes.h"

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
	const Quantized flat = quantizePicture(twoColours(30, 30, {32, 32, 32}, {32, 32, 32}),
	                                       *findKitMode(4), QuantizeOptions{false, {}, false});
	EXPECT_EQ(std::set<int>(flat.picture.pixels.begin(), flat.picture.pixels.end()).size(), 1u);
}

TEST(ToolPalette, FitKeepsProportionsAsAMonitorShowsTheMode)
{
	struct Case {
		int mode, w, h, fitW, fitH;
	};
	const std::vector<Case> cases = {
	    {25, 1920, 1080, 640, 360},                           // square pixels
	    {25, 1000, 2000, 240, 480}, {13, 640, 480, 320, 200}, // 4:3 fills a 320 x 200 screen
	    {13, 1920, 1080, 320, 150},                           // pixels 1.2 times as tall as wide
	    {6, 800, 600, 640, 200},
	};
	for (const Case &c : cases) {
		int w = 0, h = 0;
		fitSize(c.w, c.h, *findKitMode(c.mode), w, h);
		EXPECT_EQ(w, c.fitW) << c.mode << " " << c.w << "x" << c.h;
		EXPECT_EQ(h, c.fitH) << c.mode << " " << c.w << "x" << c.h;
	}
}

} // namespace
} // namespace placard
