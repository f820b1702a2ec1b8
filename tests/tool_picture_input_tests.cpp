// Pictures on their way in: scaled from the screen back (only what reaches
// the screen), decoded row by row, and refused in plain words when they
// cannot be decoded or would take too much.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "display/screen_image.h"
#include "support/files.h"
#include "support/picture_files.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "tool/build/build.h"
#include "tool/build/build_options.h"
#include "tool/common/kit_modes.h"
#include "tool/common/tool_error.h"
#include "tool/image/image.h"
#include "tool/image/image_scaler.h"
#include "tool/image/image_transforms.h"

namespace fs = std::filesystem;

namespace placard {
namespace {

RgbImage noise(int w, int h, unsigned seed)
{
	RgbImage image{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 3)};
	for (uint8_t &v : image.rgb) {
		seed = seed * 1103515245u + 12345u;
		v = static_cast<uint8_t>(seed >> 16);
	}
	return image;
}

// Scaling only the part that reaches the screen gives the pixels that
// scaling the whole picture and cutting the screen out of it gives, for
// thin pictures, at every edge and at no scale at all.
TEST(ToolPictureInput, ThePartThatReachesTheScreenIsScaledAsTheWholeWouldBe)
{
	struct Case {
		int w, h, mode;
		bool crop;
		Position position;
	};
	const std::vector<Case> cases = {
	    {300, 2, 22, true, Position::Center},   {300, 2, 22, true, Position::Left},
	    {3, 250, 13, true, Position::Bottom},   {3, 250, 13, true, Position::Top},
	    {97, 61, 25, true, Position::TopRight}, {97, 61, 6, false, Position::Center},
	    {900, 700, 21, true, Position::Center}, {900, 700, 16, false, Position::TopLeft},
	    {640, 480, 25, true, Position::Center}, {500, 500, 25, true, Position::BottomLeft},
	};
	for (const Case &c : cases) {
		PlacementOptions o;
		o.crop = c.crop;
		o.fit = !c.crop;
		o.position = c.position;
		const Layout l = planLayout(c.w, c.h, *findKitMode(c.mode), o);
		const RgbImage source = noise(c.w, c.h, static_cast<unsigned>(c.w * c.h));
		const RgbImage part = scaleImage(source, scalePlan(l, c.w, c.h));
		const RgbImage whole = resizeImage(source, l.scaledWidth, l.scaledHeight);
		const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + " in mode " +
		                         std::to_string(c.mode);
		ASSERT_EQ(part.width, l.width) << what;
		ASSERT_EQ(part.height, l.height) << what;
		int worst = 0;
		for (int y = 0; y < l.height; ++y)
			for (int x = 0; x < l.width * 3; ++x)
				worst = std::max(
				    worst,
				    std::abs(part.rgb[(static_cast<std::size_t>(y) * l.width) * 3 + x] -
				             whole.rgb[(static_cast<std::size_t>(y + l.cropY) * l.scaledWidth +
				                        l.cropX) *
				                           3 +
				                       x]));
		EXPECT_LE(worst, 1) << what;
	}
	// A picture that is not scaled keeps its pixels, its transparent ones
	// taking the background.
	ScalePlan same{2, 1, 0, 0, 2, 1, 2, 1};
	RowScaler scaler(same, {0, 0, 170});
	const uint8_t row[] = {200, 100, 0, 255, 200, 100, 0, 0};
	scaler.addRow(row);
	EXPECT_EQ(scaler.finish().rgb, (std::vector<uint8_t>{200, 100, 0, 0, 0, 170}));
}

class PictureFiles : public ::testing::Test {
protected:
	void SetUp() override { dir = test::scratchDir("picture-input"); }
	void spit(const std::string &name, const std::string &bytes) { test::spit(dir / name, bytes); }
	std::string path(const std::string &name) const { return (dir / name).string(); }
	fs::path dir;
};

ScalePlan unscaled(int w, int h)
{
	return {w, h, 0, 0, static_cast<double>(w), static_cast<double>(h), w, h};
}

// PNG rows come out as they went in, interlaced or not.
TEST_F(PictureFiles, APngIsDecodedRowByRowAsItWasWritten)
{
	const RgbImage image = noise(37, 23, 5);
	std::vector<std::string> warnings;
	for (const bool interlaced : {false, true}) {
		spit("p.png", test::pngOf(image.rgb, image.width, image.height, interlaced));
		const RgbImage got = loadPicture(path("p.png"), unscaled, {0, 0, 0},
		                                 [&](const std::string &w) { warnings.push_back(w); });
		EXPECT_EQ(got.rgb, image.rgb) << interlaced;
	}
	EXPECT_TRUE(warnings.empty());
}

// A JPEG that libjpeg cannot decode is an error in its words; one that it
// can make good (data that ends early) is a warning; either way no other
// decoder tries it again.
TEST_F(PictureFiles, AJpegFailsClosedAndItsFlawsAreReported)
{
	const std::string good =
	    test::jpegOf(noise(64, 48, 9).rgb, 64, 48, {TJPF_RGB, TJSAMP_420, 90, false});
	std::string precision = good;
	const std::size_t sof = precision.find("\xFF\xC0");
	ASSERT_NE(sof, std::string::npos);
	precision[sof + 4] = 9; // bits a sample
	spit("good.jpg", good);
	spit("precision.jpg", precision);
	spit("cut.jpg", good.substr(0, good.size() * 2 / 3));
	std::vector<std::string> warnings;
	const auto warn = [&](const std::string &w) { warnings.push_back(w); };
	EXPECT_EQ(loadPicture(path("good.jpg"), unscaled, {0, 0, 0}, warn).width, 64);
	EXPECT_TRUE(warnings.empty());
	try {
		loadPicture(path("precision.jpg"), unscaled, {0, 0, 0}, warn);
		ADD_FAILURE() << "a JPEG of 9 bits a sample was decoded";
	} catch (const ToolError &e) {
		EXPECT_EQ(std::string(e.what()),
		          path("precision.jpg") +
		              ": the JPEG is damaged: Unsupported JPEG data precision 9");
	}
	EXPECT_EQ(loadPicture(path("cut.jpg"), unscaled, {0, 0, 0}, warn).height, 48);
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_EQ(warnings[0].rfind(path("cut.jpg") + ": the JPEG is damaged, shown as the decoder "
	                                              "made it out: ",
	                            0),
	          0u)
	    << warnings[0];
}

// A plan whose scaling would take more than its limit is refused before
// the picture is decoded, with the sizes.
TEST_F(PictureFiles, APlanTooLargeToScaleIsRefusedWithItsSizes)
{
	spit("p.png", test::pngOf(noise(30, 20, 3).rgb, 30, 20));
	const auto huge = [](int w, int h) {
		return ScalePlan{w, h, 0, 0, static_cast<double>(w), static_cast<double>(h), 20000, 20000};
	};
	try {
		loadPicture(path("p.png"), huge, {0, 0, 0}, [](const std::string &) {});
		ADD_FAILURE() << "scaled to 20000 x 20000";
	} catch (const ToolError &e) {
		EXPECT_EQ(std::string(e.what()),
		          path("p.png") +
		              ": scaling the picture of 30 x 20 to 20000 x 20000 takes 5724 MB, "
		              "more than the 192 MB allowed");
	}
}

DecodedPicture decodedOf(const RgbImage &image)
{
	DecodedPicture d{image.width, image.height, {}};
	for (std::size_t i = 0; i < image.rgb.size(); i += 3)
		d.rgba.insert(d.rgba.end(), {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2], 255});
	return d;
}

// The studio's pictures come decoded by the browser: scaled by the same
// plan, they give the pixels that the file gives, and a picture whose bytes
// are not four a pixel is refused.
TEST_F(PictureFiles, ADecodedPictureIsScaledAsItsFileIs)
{
	const RgbImage image = noise(97, 61, 11);
	spit("p.png", test::pngOf(image.rgb, image.width, image.height));
	const DecodedPicture decoded = decodedOf(image);
	const std::vector<ScalePlanner> plans = {
	    unscaled,
	    [](int w, int h) { return ScalePlan{w, h, 0, 0, double(w), double(h), 40, 25}; },
	    [](int w, int h) { return ScalePlan{w, h, 10.5, 3, 80, 60.25, 120, 90}; },
	};
	for (std::size_t i = 0; i < plans.size(); ++i)
		EXPECT_EQ(scaleDecodedPicture(decoded, "p.png", plans[i], {0, 0, 0}).rgb,
		          loadPicture(path("p.png"), plans[i], {0, 0, 0}, [](const std::string &) {}).rgb)
		    << i;
	DecodedPicture cut = decoded;
	cut.rgba.pop_back();
	try {
		scaleDecodedPicture(cut, "p.png", unscaled, {0, 0, 0});
		ADD_FAILURE() << "a picture short of a byte was scaled";
	} catch (const ToolError &e) {
		EXPECT_EQ(std::string(e.what()),
		          "p.png: the decoded picture of 97 x 61 holds 23667 bytes, not 4 a pixel");
	}
}

// The studio's builds keep the last picture in a memo: a build that would
// make the same picture takes it (with its warnings), and one that changes
// anything the picture depends on (here the window's colour, which the
// palette reserves) makes it again, as a build without the memo does.
TEST_F(PictureFiles, APictureMemoGivesWhatAFreshBuildGives)
{
	spit("doc.txt", std::string("Hello.\n"));
	const auto decoded = std::make_shared<const DecodedPicture>(decodedOf(noise(320, 240, 4)));
	const auto memo = makePictureMemo();
	const auto build = [&](std::optional<std::string> windowColor, bool withMemo) {
		BuildOptions o;
		o.image = "noise.png";
		o.decoded = decoded;
		o.pictureMemo = withMemo ? memo : nullptr;
		o.output = path("out.pkg");
		o.packageOnly = true;
		o.force = true;
		o.fit = true;
		o.document = path("doc.txt");
		o.colors[0] = windowColor;
		std::vector<std::string> warnings;
		const WarningSink warn = [&](const std::string &w) { warnings.push_back(w); };
		const BuildResult r = buildAnnouncement(resolveBuildOptions(o, warn, warn), warn);
		return std::make_pair(r.package, warnings);
	};
	const auto fresh = build("#204060", false);
	EXPECT_EQ(build("#204060", true), fresh);
	EXPECT_EQ(build("#204060", true), fresh); // from the memo
	EXPECT_EQ(build("#604020", true), build("#604020", false));
	EXPECT_NE(build("#604020", true).first, fresh.first);
	EXPECT_EQ(build("#204060", true), fresh);
}

#ifdef PLACARD_TOOL_PATH

// --background INDEX takes the colour that the mode starts with at that
// index, in the modes with a fixed palette and those whose palette placard
// makes.
TEST_F(PictureFiles, ABackgroundIndexIsTheModesStartingColourInEveryMode)
{
	std::string ppm = "P6\n20 10\n255\n";
	for (int i = 0; i < 200; ++i)
		ppm += "\xff\x00\x00";
	spit("red.ppm", ppm);
	for (const int mode : {4, 13, 16, 18, 19, 25, 28, 29}) {
		const std::string m = std::to_string(mode);
		const test::ProcessResult built =
		    test::runProcess(dir, PLACARD_TOOL_PATH,
		                     {"build", "red.ppm", "--mode", m, "--background", "1", "-o", "ann",
		                      "--package-only", "--force"});
		ASSERT_EQ(built.status, 0) << m << ": " << built.err;
		ASSERT_EQ(test::runProcess(dir, PLACARD_TOOL_PATH,
		                           {"preview", "ann", "-o", "shot.png", "--force"})
		              .status,
		          0);
		png_image shot{};
		shot.version = PNG_IMAGE_VERSION;
		ASSERT_TRUE(png_image_begin_read_from_file(&shot, path("shot.png").c_str()));
		shot.format = PNG_FORMAT_RGB;
		std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(shot));
		ASSERT_TRUE(png_image_finish_read(&shot, nullptr, rgb.data(), 0, nullptr));
		const Rgb6 want = startPalette(*findKitMode(mode))[1];
		EXPECT_EQ(rgb[0], widenLevel(want.r)) << m;
		EXPECT_EQ(rgb[1], widenLevel(want.g)) << m;
		EXPECT_EQ(rgb[2], widenLevel(want.b)) << m;
		const std::size_t middle = (shot.height / 2 * shot.width + shot.width / 2) * 3;
		EXPECT_FALSE(std::equal(rgb.begin(), rgb.begin() + 3, rgb.begin() + middle)) << m;
	}
}

#endif

} // namespace
} // namespace placard
