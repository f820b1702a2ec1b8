// The picture formats that people have, each through its own library
// (WebP, HEIC, AVIF, SVG besides PNG and JPEG), photographs turned upright
// by their EXIF Orientation, and cut BMP and TGA files reported as a cut
// JPEG is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/files.h"
#include "support/picture_files.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "tool/common/tool_error.h"
#include "tool/image/image.h"
#include "tool/image/image_scaler.h"
#include "tool/image/png_io.h"

#ifdef PLACARD_TOOL_PATH

namespace fs = std::filesystem;

namespace placard {
namespace {

// Every pixel different: its colour says where it was stored.
RgbImage numbered(int w, int h)
{
	RgbImage image{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 3)};
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			uint8_t *p = &image.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
			p[0] = static_cast<uint8_t>(x * 40), p[1] = static_cast<uint8_t>(y * 40), p[2] = 99;
		}
	return image;
}

// Four quadrants of plain colours: red, green above; blue, white below.
RgbImage quadrants(int w, int h)
{
	RgbImage image{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 3)};
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			static constexpr uint8_t COLOURS[4][3] = {
			    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
			const uint8_t *c = COLOURS[(y >= h / 2) * 2 + (x >= w / 2)];
			std::copy_n(c, 3, &image.rgb[(static_cast<std::size_t>(y) * w + x) * 3]);
		}
	return image;
}

ScalePlan unscaled(int w, int h)
{
	return {w, h, 0, 0, static_cast<double>(w), static_cast<double>(h), w, h};
}

// Where the stored pixel (x, y) of a w x h picture stands once it is
// upright, from EXIF's own words for each value: the side of the upright
// picture that the stored first row runs along, and the side that the
// stored first column runs along.
enum class Side { Top, Bottom, Left, Right };
struct Placement {
	int x, y;
};
Placement upright(int orientation, int x, int y, int w, int h)
{
	static constexpr Side FIRST_ROW[9] = {Side::Top,    Side::Top,    Side::Top,
	                                      Side::Bottom, Side::Bottom, Side::Left,
	                                      Side::Right,  Side::Right,  Side::Left};
	static constexpr Side FIRST_COLUMN[9] = {Side::Left,  Side::Left,   Side::Right,
	                                         Side::Right, Side::Left,   Side::Top,
	                                         Side::Top,   Side::Bottom, Side::Bottom};
	const Side row = FIRST_ROW[orientation], column = FIRST_COLUMN[orientation];
	if (row == Side::Top || row == Side::Bottom)
		return {column == Side::Left ? x : w - 1 - x, row == Side::Top ? y : h - 1 - y};
	return {row == Side::Left ? y : h - 1 - y, column == Side::Top ? x : w - 1 - x};
}

class PictureFormats : public ::testing::Test {
protected:
	void SetUp() override { dir = test::scratchDir("picture-formats"); }
	void spit(const std::string &name, const std::string &bytes) { test::spit(dir / name, bytes); }
	std::string path(const std::string &name) const { return (dir / name).string(); }
	RgbImage load(const std::string &name, bool autoOrient = true)
	{
		return loadPicture(
		    path(name), unscaled, {0, 0, 0}, [&](const std::string &w) { warnings.push_back(w); },
		    autoOrient);
	}
	test::ProcessResult placard(const std::vector<std::string> &args)
	{
		return test::runProcess(dir, PLACARD_TOOL_PATH, args);
	}
	fs::path dir;
	std::vector<std::string> warnings;
};

// Each of the eight values, from a PNG's eXIf chunk and from a WebP's
// EXIF chunk, in both byte orders: every pixel where EXIF says it stands;
// --no-auto-orient keeps the stored pixels.
TEST_F(PictureFormats, EveryExifOrientationStandsUpright)
{
	const int w = 5, h = 3;
	const RgbImage stored = numbered(w, h);
	for (int o = 1; o <= 8; ++o) {
		const std::string exif = test::exifBlock(o, o % 2 == 0);
		spit("p.png", test::pngOf(stored.rgb, w, h, false, exif.substr(6)));
		spit("p.webp", test::webpOf(stored.rgb, w, h, true, exif.substr(6)));
		for (const char *file : {"p.png", "p.webp"}) {
			SCOPED_TRACE(std::string(file) + " orientation " + std::to_string(o));
			const RgbImage got = load(file);
			const bool swaps = o >= 5;
			ASSERT_EQ(got.width, swaps ? h : w);
			ASSERT_EQ(got.height, swaps ? w : h);
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x) {
					const Placement at = upright(o, x, y, w, h);
					EXPECT_TRUE(std::equal(
					    &stored.rgb[(static_cast<std::size_t>(y) * w + x) * 3],
					    &stored.rgb[(static_cast<std::size_t>(y) * w + x) * 3 + 3],
					    &got.rgb[(static_cast<std::size_t>(at.y) * got.width + at.x) * 3]))
					    << "stored " << x << ", " << y;
				}
			EXPECT_EQ(load(file, false).rgb, stored.rgb);
		}
	}
	EXPECT_TRUE(warnings.empty());
}

// The colour of the preview's pixel at (x, y).
std::array<uint8_t, 3> colourAt(const IndexedImage &image, int x, int y)
{
	return image.palette[image.pixels[static_cast<std::size_t>(y) * image.width + x]];
}

bool near(std::array<uint8_t, 3> got, std::array<uint8_t, 3> want)
{
	for (int c = 0; c < 3; ++c)
		if (std::abs(got[c] - want[c]) > 40)
			return false;
	return true;
}

// A phone's photograph, stored on its side (Orientation 6, turned right),
// previews upright: the stored top left red quadrant at the top right.
// A HEIC says the same with its own rotation.
TEST_F(PictureFormats, APhotographOnItsSidePreviewsUpright)
{
	const RgbImage stored = quadrants(64, 48);
	spit("phone.jpg", test::withExif(test::jpegOf(stored.rgb, 64, 48), test::exifBlock(6, true)));
	spit("phone.heic", test::heifOf(stored.rgb, 64, 48, false, 6));
	for (const char *file : {"phone.jpg", "phone.heic"}) {
		SCOPED_TRACE(file);
		for (const bool keep : {false, true}) {
			std::vector<std::string> args = {"build", file, "--fit", "-o", "ann", "--force"};
			if (keep)
				args.push_back("--no-auto-orient");
			ASSERT_EQ(placard(args).status, 0);
			ASSERT_EQ(placard({"preview", "ann", "-o", "shot.png", "--force"}).status, 0);
			const std::optional<IndexedImage> shot = readIndexedPng(path("shot.png"));
			ASSERT_TRUE(shot);
			// Upright the picture is 48 x 64, fitted in the middle of 640 x 480:
			// 360 x 480 from x 140.
			if (!keep) {
				EXPECT_TRUE(near(colourAt(*shot, 140 + 270, 120), {255, 0, 0}));
				EXPECT_TRUE(near(colourAt(*shot, 140 + 90, 120), {0, 0, 255}));
				EXPECT_TRUE(near(colourAt(*shot, 140 + 270, 360), {0, 255, 0}));
				EXPECT_TRUE(near(colourAt(*shot, 20, 240), {0, 0, 0})); // beside it
			} else {
				EXPECT_TRUE(near(colourAt(*shot, 160, 120), {255, 0, 0}));
				EXPECT_TRUE(near(colourAt(*shot, 480, 360), {255, 255, 255}));
			}
		}
	}
}

// Each format builds, fitted to the screen, and previews with its four
// quadrants where they belong; an SVG is drawn at the screen's size.
TEST_F(PictureFormats, EveryFormatBuildsAndPreviews)
{
	const RgbImage image = quadrants(64, 48);
	spit("lossy.webp", test::webpOf(image.rgb, 64, 48, false));
	spit("lossless.webp", test::webpOf(image.rgb, 64, 48, true));
	spit("p.heic", test::heifOf(image.rgb, 64, 48, false));
	spit("p.avif", test::heifOf(image.rgb, 64, 48, true));
	spit("p.svg", "<?xml version=\"1.0\"?>\n<!-- four quadrants -->\n"
	              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 3\">"
	              "<rect width=\"2\" height=\"1.5\" fill=\"red\"/>"
	              "<rect x=\"2\" width=\"2\" height=\"1.5\" fill=\"lime\"/>"
	              "<rect y=\"1.5\" width=\"2\" height=\"1.5\" fill=\"blue\"/>"
	              "<rect x=\"2\" y=\"1.5\" width=\"2\" height=\"1.5\" fill=\"white\"/></svg>\n");
	for (const char *file : {"lossy.webp", "lossless.webp", "p.heic", "p.avif", "p.svg"}) {
		SCOPED_TRACE(file);
		const test::ProcessResult built = placard({"build", file, "--fit", "-o", "ann", "--force"});
		ASSERT_EQ(built.status, 0) << built.err;
		EXPECT_EQ(built.err, "");
		ASSERT_EQ(placard({"preview", "ann", "-o", "shot.png", "--force"}).status, 0);
		const std::optional<IndexedImage> shot = readIndexedPng(path("shot.png"));
		ASSERT_TRUE(shot);
		EXPECT_TRUE(near(colourAt(*shot, 160, 120), {255, 0, 0}));
		EXPECT_TRUE(near(colourAt(*shot, 480, 120), {0, 255, 0}));
		EXPECT_TRUE(near(colourAt(*shot, 160, 360), {0, 0, 255}));
		EXPECT_TRUE(near(colourAt(*shot, 480, 360), {255, 255, 255}));
		// The edges are drawn sharp at the screen's size, not scaled up
		// from a small picture: the colour changes within a pixel or two.
		if (std::string(file) == "p.svg") {
			EXPECT_TRUE(near(colourAt(*shot, 318, 120), {255, 0, 0}));
			EXPECT_TRUE(near(colourAt(*shot, 321, 120), {0, 255, 0}));
		}
	}
}

// A Debian desktop wallpaper, an SVG of the desktop-base package.
TEST_F(PictureFormats, ADebianWallpaperBuildsAndPreviews)
{
	const std::string wallpaper =
	    "/usr/share/desktop-base/emerald-theme/wallpaper/contents/images/1600x1200.svg";
	if (!fs::exists(wallpaper))
		GTEST_SKIP() << wallpaper << " is missing: the desktop-base package is not installed";
	const test::ProcessResult built = placard({"build", wallpaper, "--fit", "-o", "ann"});
	ASSERT_EQ(built.status, 0) << built.err;
	ASSERT_EQ(placard({"preview", "ann", "-o", "shot.png"}).status, 0);
	const std::optional<IndexedImage> shot = readIndexedPng(path("shot.png"));
	ASSERT_TRUE(shot);
	EXPECT_EQ(shot->width, 640);
	// Its dark teal fills the screen to the corners.
	for (const auto &[x, y] : {std::pair{2, 2}, {637, 2}, {2, 477}, {637, 477}}) {
		const auto c = colourAt(*shot, x, y);
		EXPECT_TRUE(c[1] > c[0] && c[2] > c[0]) << x << ", " << y;
	}
}

// A BMP or a TGA cut short decodes with black where its pixels are missing,
// and says so as a cut JPEG does; a whole one says nothing.
TEST_F(PictureFormats, ACutBmpOrTgaIsReportedAsACutJpegIs)
{
	const int w = 16, h = 8;
	std::string bmp(54, '\0');
	const auto le32 = [&](std::size_t at, uint32_t v) {
		for (int i = 0; i < 4; ++i)
			bmp[at + i] = static_cast<char>(v >> (8 * i));
	};
	bmp[0] = 'B', bmp[1] = 'M';
	le32(10, 54), le32(14, 40), le32(18, w), le32(22, h);
	bmp[26] = 1, bmp[28] = 24;
	bmp += std::string(static_cast<std::size_t>(w) * h * 3, '\x80');
	std::string tga(18, '\0');
	tga[2] = 10; // run-length coded true colour
	tga[12] = w, tga[14] = h, tga[16] = 24;
	for (int i = 0; i < w * h / 8; ++i)
		tga += std::string{'\x87', '\x40', '\x50', '\x60'}; // runs of 8
	spit("whole.bmp", bmp);
	spit("whole.tga", tga);
	spit("cut.bmp", bmp.substr(0, bmp.size() / 2));
	spit("cut.tga", tga.substr(0, tga.size() / 2));
	for (const char *file : {"whole.bmp", "whole.tga"}) {
		EXPECT_EQ(load(file).width, w);
		EXPECT_TRUE(warnings.empty()) << file;
	}
	for (const std::string kind : {"BMP", "TGA"}) {
		warnings.clear();
		const std::string file = kind == "BMP" ? "cut.bmp" : "cut.tga";
		EXPECT_EQ(load(file).height, h);
		ASSERT_EQ(warnings.size(), 1u) << file;
		EXPECT_EQ(warnings[0], path(file) + ": the " + kind +
		                           " is damaged, shown as the decoder made it out: it ends "
		                           "early, and the pixels past its end are black");
	}
}

// Files of the new formats that are damaged or cut are refused, each in
// its own words, and nothing is decoded of them.
TEST_F(PictureFormats, DamagedFilesOfEachFormatFailClosed)
{
	const RgbImage image = quadrants(64, 48);
	const std::string webp = test::webpOf(image.rgb, 64, 48, false);
	const std::string heic = test::heifOf(image.rgb, 64, 48, false);
	spit("cut.webp", webp.substr(0, webp.size() / 2));
	spit("cut.heic", heic.substr(0, heic.size() / 2));
	spit("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
	                   "<rect width=\"5\"");
	spit("shapeless.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>");
	const std::vector<std::pair<std::string, std::string>> cases = {
	    {"cut.webp", "the WebP ends early"},
	    {"cut.heic", "the HEIC "},
	    {"broken.svg", "the SVG is damaged"},
	    {"shapeless.svg", "the SVG gives neither its size in pixels nor a viewBox"},
	};
	for (const auto &[file, says] : cases) {
		try {
			load(file);
			ADD_FAILURE() << file << " was decoded";
		} catch (const ToolError &e) {
			EXPECT_EQ(std::string(e.what()).rfind(path(file) + ": " + says, 0), 0u) << e.what();
		}
	}
}

} // namespace
} // namespace placard

#endif
