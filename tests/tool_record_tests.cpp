// placard record: the canvas plan, the tour, the beep track, and GIF
// recordings whose frames, decoded, are the headless snapshots at their
// times.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/beep_sound.h"
#include "display/blink.h"
#include "support/presentation_run.h"
#include "tool/common/tool_error.h"
#include "tool/inspect/inspect.h"
#include "tool/record/present.h"
#include "tool/record/record.h"
#include "tool/record/record_frames.h"
#include "tool/record/video_recording.h"

namespace placard {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

const std::string SAMPLE = PLACARD_BINARY_DIR "/examples/sample-announcement";

// The GIF's canvas scales by whole numbers, nearest to 4:3; a video is the
// canvas's width at exactly 4:3, in square pixels, in every mode.
TEST(RecordCanvas, WholeNumbersNearestTo43AndVideosAt43)
{
	struct Case {
		ScreenShape picture;
		std::optional<int> scale;
		int width, height, videoWidth, videoHeight;
	};
	const ScreenShape text{ScreenKind::Text, 80, 25};
	const Case cases[] = {
	    // 320 x 200 at twice its size; 2.4 down rounds to 2.
	    {{ScreenKind::Graphics, 320, 200}, std::nullopt, 640, 400, 640, 480},
	    // Exactly 4:3 at 5 across and 6 down.
	    {{ScreenKind::Graphics, 320, 200}, 5, 1600, 1200, 1600, 1200},
	    {{ScreenKind::Graphics, 640, 480}, std::nullopt, 640, 480, 640, 480},
	    {{ScreenKind::Graphics, 320, 480}, std::nullopt, 640, 480, 640, 480},
	    {{ScreenKind::Graphics, 640, 200}, std::nullopt, 640, 400, 640, 480},
	    // Mode 16's 350 lines leave the text's 400 no room: the canvas grows.
	    {{ScreenKind::Graphics, 640, 350}, std::nullopt, 640, 400, 640, 480},
	    {{ScreenKind::Graphics, 1024, 768}, std::nullopt, 1024, 768, 1024, 768},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.picture.width) + " x " + std::to_string(c.picture.height));
		const CanvasPlan plan = planCanvas({text, c.picture, text}, c.scale);
		EXPECT_EQ(plan.width, c.width);
		EXPECT_EQ(plan.height, c.height);
		EXPECT_EQ(plan.videoWidth, c.videoWidth);
		EXPECT_EQ(plan.videoHeight, c.videoHeight);
		// The text fits, centred, with 9-pixel cells where they fit across.
		const Placement &t = plan.place(text);
		EXPECT_EQ(t.cellWidth, c.width >= 720 ? 9 : 8);
		EXPECT_LE(80 * t.cellWidth * t.sx, plan.width);
		EXPECT_LE(400 * t.sy, plan.height);
		EXPECT_EQ(t.x, (plan.width - 80 * t.cellWidth * t.sx) / 2);
		EXPECT_EQ(t.y, (plan.height - 400 * t.sy) / 2);
	}
}

// A video frame is the screen alone, its border left out, scaled to fill
// the frame: whole pixels where the scale is whole, each pixel of the
// frame the average of what it covers where it is not.
TEST(RecordCanvas, TheScreenFillsTheVideoFrame)
{
	const uint32_t red = 0xFF0000, blue = 0x0000FF, grey = 0x808080;
	IndexedFrame canvas;
	canvas.width = 4, canvas.height = 3;
	canvas.palette = {grey, red, blue};
	// A border of grey around a screen of red and blue, 2 x 1 at (1, 1).
	canvas.pixels = {0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0};
	canvas.screenX = 1, canvas.screenY = 1, canvas.screenWidth = 2, canvas.screenHeight = 1;
	std::vector<uint8_t> rgb;
	scaleToVideo(canvas, 4, 3, rgb);
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 4; ++x) {
			const uint8_t *p = &rgb[static_cast<std::size_t>(y * 4 + x) * 3];
			EXPECT_EQ(p[0], x < 2 ? 255 : 0) << x << ", " << y;
			EXPECT_EQ(p[1], 0);
			EXPECT_EQ(p[2], x < 2 ? 0 : 255) << x << ", " << y;
		}
	// Three across into two: the middle grey pixel is shared half and half,
	// (255 + 128 / 2) / 1.5 = 213 of red and (128 / 2) / 1.5 = 43 of the rest.
	canvas.width = 3, canvas.height = 1;
	canvas.pixels = {1, 0, 2};
	canvas.screenX = 0, canvas.screenY = 0, canvas.screenWidth = 3;
	scaleToVideo(canvas, 2, 1, rgb);
	EXPECT_EQ(rgb, (std::vector<uint8_t>{213, 43, 43, 43, 43, 213}));
}

// The video's frames at their times: frame N at the hundredth before its
// poll, picked by comparisons no deeper than the logarithm of their number.
TEST(RecordVideo, EachFrameAtItsTime)
{
	EXPECT_EQ(frameTimesFilter({1}), "settb=1/100,setpts=0,setsar=1\n");
	EXPECT_EQ(frameTimesFilter({1, 301, 556}),
	          "settb=1/100,setpts=if(lt(N\\,1)\\,0\\,if(lt(N\\,2)\\,300\\,555)),setsar=1\n");
	std::vector<uint64_t> many(5000);
	for (std::size_t i = 0; i < many.size(); ++i)
		many[i] = 1 + i * 7;
	const std::string filter = frameTimesFilter(many);
	EXPECT_LE(std::count(filter.begin(), filter.end(), '('), 2 * 5000);
	std::size_t depth = 0, deepest = 0;
	for (const char c : filter) {
		depth += c == '(';
		depth -= c == ')';
		deepest = std::max(deepest, depth);
	}
	EXPECT_LE(deepest, 2u * 13 + 2);
}

TEST(RecordBeeps, EachAtItsPollAndOneAfterAnotherWhileOneSounds)
{
	const std::vector<int16_t> beep = beepSamples(AUDIO_SAMPLE_RATE);
	// Poll 101 is 1 s in; the two at poll 301 follow each other.
	const std::vector<int16_t> track = beepTrack({101, 301, 301}, 501);
	ASSERT_EQ(track.size(), 5u * AUDIO_SAMPLE_RATE);
	const auto at = [&](std::size_t sample) {
		return std::vector<int16_t>(track.begin() + static_cast<std::ptrdiff_t>(sample),
		                            track.begin() +
		                                static_cast<std::ptrdiff_t>(sample + beep.size()));
	};
	EXPECT_EQ(track[AUDIO_SAMPLE_RATE - 1], 0);
	EXPECT_EQ(at(AUDIO_SAMPLE_RATE), beep);
	EXPECT_EQ(at(3 * AUDIO_SAMPLE_RATE), beep);
	EXPECT_EQ(at(3 * AUDIO_SAMPLE_RATE + beep.size()), beep);
	EXPECT_EQ(track[3 * AUDIO_SAMPLE_RATE + 2 * beep.size()], 0);
	// A beep past the end is cut there.
	EXPECT_EQ(beepTrack({450}, 451).size(), 450u * AUDIO_SAMPLE_RATE / 100);
}

TEST(RecordTour, PictureThenLinesAtAReadingPaceThenThePage)
{
	const LoadedPackage file = loadPackageFile(SAMPLE, std::nullopt);
	const PackageInfo info = inspectPackage(file);
	ASSERT_TRUE(info.hasWindow && info.hasPage);
	const auto lines = [](const std::string &script) {
		std::vector<std::string> out;
		std::istringstream in(script);
		for (std::string l; std::getline(in, l);)
			if (!l.empty() && l[0] != '#')
				out.push_back(l);
		return out;
	};
	const std::vector<std::string> full = lines(tourScript(info, 60));
	ASSERT_GE(full.size(), 3u);
	EXPECT_EQ(full.front(), "+301 key Down");
	// The sample's document takes less than a minute: scrolled to its end.
	EXPECT_EQ(std::count_if(full.begin(), full.end(),
	                        [](const std::string &l) { return l.ends_with(" key Down"); }),
	          info.documentLines - info.visibleLines);
	EXPECT_TRUE(full[full.size() - 2].ends_with(" key Esc"));
	EXPECT_EQ(full.back(), "+400 key Space");
	// Each line stays at least 0.3 s.
	for (std::size_t i = 1; i + 1 < full.size(); ++i)
		EXPECT_GE(std::stoi(full[i].substr(1)), 30) << full[i];

	// Without time to scroll: the window, then straight on to the page.
	EXPECT_EQ(lines(tourScript(info, 0)),
	          (std::vector<std::string>{"+301 key Esc", "+400 key Space"}));
	// Scrolling stops at the limit.
	const std::vector<std::string> short_ = lines(tourScript(info, 5));
	uint64_t esc = 0;
	for (std::size_t i = 0; i + 1 < short_.size(); ++i)
		esc += std::stoull(short_[i].substr(1));
	EXPECT_EQ(esc, 301u + 500u);
}

// An RGB image of a PNG file.
struct Rgb {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> data;
};

Rgb readPng(const fs::path &file)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	Rgb out;
	if (!png_image_begin_read_from_file(&image, file.c_str()))
		return out;
	image.format = PNG_FORMAT_RGB;
	out.width = static_cast<int>(image.width);
	out.height = static_cast<int>(image.height);
	out.data.resize(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, out.data.data(), 0, nullptr))
		out.data.clear();
	return out;
}

// The GIF as the frames a viewer shows, with the hundredth each begins at.
struct Shown {
	uint64_t start = 0;
	Rgb image;
};

std::vector<Shown> decodeGif(const fs::path &file, uint64_t &length)
{
	int error = 0;
	GifFileType *gif = DGifOpenFileName(file.c_str(), &error);
	EXPECT_NE(gif, nullptr);
	if (!gif)
		return {};
	EXPECT_EQ(DGifSlurp(gif), GIF_OK);
	Rgb canvas{gif->SWidth, gif->SHeight,
	           std::vector<uint8_t>(static_cast<size_t>(gif->SWidth * gif->SHeight) * 3, 0)};
	std::vector<Shown> frames;
	uint64_t time = 0;
	for (int i = 0; i < gif->ImageCount; ++i) {
		const SavedImage &image = gif->SavedImages[i];
		GraphicsControlBlock gcb{};
		EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
		EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT);
		const ColorMapObject *map =
		    image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
		const GifImageDesc &d = image.ImageDesc;
		for (int y = 0; y < d.Height; ++y)
			for (int x = 0; x < d.Width; ++x) {
				const int index = image.RasterBits[y * d.Width + x];
				if (index == gcb.TransparentColor)
					continue;
				const GifColorType c = map->Colors[index];
				uint8_t *out =
				    &canvas
				         .data[static_cast<size_t>(((d.Top + y) * canvas.width + d.Left + x) * 3)];
				out[0] = c.Red, out[1] = c.Green, out[2] = c.Blue;
			}
		frames.push_back({time, canvas});
		time += static_cast<uint64_t>(gcb.DelayTime);
	}
	length = time;
	DGifCloseFile(gif, &error);
	return frames;
}

// The frame shown at hundredth `t`.
const Rgb &shownAt(const std::vector<Shown> &frames, uint64_t t)
{
	std::size_t i = 0;
	while (i + 1 < frames.size() && frames[i + 1].start <= t)
		++i;
	return frames[i].image;
}

// Pixels of `snapshot` that differ from their place on the canvas, scaled
// by whole numbers and centred.
int differences(const Rgb &canvas, const Rgb &snapshot)
{
	const int sx = canvas.width / snapshot.width;
	int sy = canvas.height / snapshot.height;
	for (; sy > 1 && snapshot.height * sy > canvas.height; --sy) {
	}
	const int x0 = (canvas.width - snapshot.width * sx) / 2;
	const int y0 = (canvas.height - snapshot.height * sy) / 2;
	int count = 0;
	for (int y = 0; y < snapshot.height * sy; ++y)
		for (int x = 0; x < snapshot.width * sx; ++x) {
			const uint8_t *a =
			    &canvas.data[static_cast<size_t>(((y0 + y) * canvas.width + x0 + x) * 3)];
			const uint8_t *b =
			    &snapshot.data[static_cast<size_t>(((y / sy) * snapshot.width + x / sx) * 3)];
			count += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
		}
	return count;
}

TEST(RecordGif, FramesDecodedAreTheHeadlessSnapshotsAtTheirTimes)
{
	const fs::path work = test::scratchDir("record-gif");
	// The sample in mode 25 at 1:1, and in mode 13 (320 x 200) at twice
	// across and down.
	const std::string mode13 = (work / "mode13").string();
	{
		const std::string command =
		    std::string(PLACARD_TOOL_PATH) + " build " + PLACARD_BINARY_DIR +
		    "/examples/picture.png --mode 13 --fit --package-only --document " +
		    PLACARD_SOURCE_DIR + "/examples/document.txt --page " + PLACARD_SOURCE_DIR +
		    "/examples/page.txt -o " + mode13 + " >/dev/null 2>&1";
		ASSERT_EQ(std::system(command.c_str()), 0);
	}
	// Snapshots at these polls: the first screen, after Down, after PgDn,
	// and the page in a phase where its blink shows.
	const std::vector<uint64_t> polls = {150, 200, 300, 400, 520};
	const std::string script = "+150 snap\n+50 key Down\n+100 key PgDn\n+100 key Esc\n"
	                           "+120 snap\n+100 key Space\n";
	ASSERT_TRUE(blinkOnAfter(pollTimeUs(520)));
	std::ofstream(work / "script.txt") << script;

	for (const std::string &file : {SAMPLE, mode13}) {
		SCOPED_TRACE(file);
		const fs::path shots = work / (fs::path(file).filename().string() + "-shots");
		PresentOptions render;
		render.file = file;
		render.headless = true;
		render.input = (work / "script.txt").string();
		render.snapshots = shots.string();
		ASSERT_EQ(runPresent(render), 0);

		RecordOptions record;
		record.file = file;
		record.output = (work / (fs::path(file).filename().string() + ".gif")).string();
		record.script = (work / "script.txt").string();
		record.quiet = true;
		ASSERT_EQ(runRecord(record), 0);

		uint64_t length = 0;
		const std::vector<Shown> frames = decodeGif(record.output, length);
		ASSERT_FALSE(frames.empty());
		// The end: the last key at poll 620 ends it a poll or two later, and
		// the last screen is held 1 s.
		EXPECT_GE(length, 619u + 100u);
		EXPECT_LE(length, 619u + 105u);
		for (std::size_t k = 0; k < polls.size(); ++k) {
			char name[32];
			std::snprintf(name, sizeof name, "%04zu.png", k + 1);
			const Rgb snapshot = readPng(shots / name);
			ASSERT_FALSE(snapshot.data.empty()) << name;
			EXPECT_EQ(differences(shownAt(frames, polls[k] - 1), snapshot), 0)
			    << "snapshot " << name << " at poll " << polls[k];
		}
	}
}

// The first frame, the poster that chats and feeds show, is the first
// screen that a person would see: the window with its lines, as the
// headless display shows it at 0.05 s, not the window drawn a moment
// before its lines.
TEST(RecordGif, TheFirstFrameIsACompleteScreen)
{
	const fs::path work = test::scratchDir("record-poster");
	std::ofstream(work / "script.txt") << "+6 snap\n+100 key Esc\n+100 key Space\n";
	PresentOptions render;
	render.file = SAMPLE;
	render.headless = true;
	render.input = (work / "script.txt").string();
	render.snapshots = (work / "shots").string();
	ASSERT_EQ(runPresent(render), 0);
	RecordOptions record;
	record.file = SAMPLE;
	record.output = (work / "poster.gif").string();
	record.quiet = true;
	record.seconds = 0;
	ASSERT_EQ(runRecord(record), 0);
	uint64_t length = 0;
	const std::vector<Shown> frames = decodeGif(record.output, length);
	ASSERT_FALSE(frames.empty());
	const Rgb at5 = readPng(work / "shots" / "0001.png");
	ASSERT_FALSE(at5.data.empty());
	EXPECT_EQ(frames[0].start, 0u);
	EXPECT_EQ(differences(frames[0].image, at5), 0);
}

TEST(RecordGif, ARecordingDoesNotDependOnTheMachinesSpeed)
{
	const fs::path work = test::scratchDir("record-again");
	RecordOptions record;
	record.file = SAMPLE;
	record.seconds = 2;
	record.quiet = true;
	record.output = (work / "a.gif").string();
	ASSERT_EQ(runRecord(record), 0);
	record.output = (work / "b.gif").string();
	ASSERT_EQ(runRecord(record), 0);
	EXPECT_EQ(test::readFileBytes(work / "a.gif"), test::readFileBytes(work / "b.gif"));
}

TEST(RecordErrors, WhatIsWrongIsSaid)
{
	const fs::path work = test::scratchDir("record-errors");
	const auto fails = [&](RecordOptions o, const std::string &expected) {
		o.quiet = true;
		try {
			runRecord(o);
			ADD_FAILURE() << "no error for " << expected;
		} catch (const ToolError &e) {
			EXPECT_THAT(std::string(e.what()), HasSubstr(expected));
		}
		EXPECT_FALSE(fs::exists(o.output)) << o.output;
	};
	RecordOptions o;
	o.file = SAMPLE;
	o.output = (work / "out.png").string();
	fails(o, "must end in .gif, .mp4 or .webm");
	o.output = (work / "out.gif").string();
	o.scale = 9;
	fails(o, "--scale 9: give 1 to 8");
	o.scale.reset();
	o.seconds = 5;
	o.script = (work / "none.txt").string();
	fails(o, "--seconds sets the length of the tour");
	o.seconds.reset();
	fails(o, "none.txt");
	std::ofstream(work / "bad.txt") << "+10 key Nowhere\n";
	o.script = (work / "bad.txt").string();
	fails(o, "line 1");

	// A scale planned beyond what the codec allows, or beyond the memory
	// allowed, is refused before anything is encoded, with its sizes.
	const std::string mode29 = (work / "mode29").string();
	ASSERT_EQ(std::system((std::string(PLACARD_TOOL_PATH) + " build " + PLACARD_BINARY_DIR +
	                       "/examples/picture.png --mode 29 --fit --package-only -o " + mode29 +
	                       " >/dev/null 2>&1")
	                          .c_str()),
	          0);
	o = RecordOptions{};
	o.file = mode29;
	o.scale = 8;
	o.output = (work / "out.mp4").string();
	fails(o, "--scale 8: the frames would be 8192 x 6144, more than H.264 allows: its largest "
	         "level, 6.2, takes 139264 macroblocks");
	o.output = (work / "out.webm").string();
	fails(o, "--scale 8: the frames would be 8192 x 6144, more than VP9 allows");
	o.scale = 2;
	o.output = (work / "out.mp4").string();
	fails(o, "--scale 2: the frames would be 2048 x 1536, and recording them would take about "
	         "2 GB");
}

} // namespace
} // namespace placard
