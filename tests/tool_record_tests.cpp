// placard record: the canvas plan, the tour, the beep track, and GIF
// recordings whose frames, decoded, are the headless snapshots at their
// times.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>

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

TEST(RecordCanvas, WholeNumbersNearestTo43AndTheSampleAspectThatMakesIt43)
{
	struct Case {
		ScreenShape picture;
		std::optional<int> scale;
		int width, height, sarNum, sarDen;
	};
	const ScreenShape text{ScreenKind::Text, 80, 25};
	const Case cases[] = {
	    // 320 x 200 at twice its size; 2.4 down rounds to 2, the player stretches 5:6.
	    {{ScreenKind::Graphics, 320, 200}, std::nullopt, 640, 400, 5, 6},
	    // Exactly 4:3 at 5 across and 6 down.
	    {{ScreenKind::Graphics, 320, 200}, 5, 1600, 1200, 1, 1},
	    {{ScreenKind::Graphics, 640, 480}, std::nullopt, 640, 480, 1, 1},
	    {{ScreenKind::Graphics, 320, 480}, std::nullopt, 640, 480, 1, 1},
	    {{ScreenKind::Graphics, 640, 200}, std::nullopt, 640, 400, 5, 6},
	    // Mode 16's 350 lines leave the text's 400 no room: the canvas grows.
	    {{ScreenKind::Graphics, 640, 350}, std::nullopt, 640, 400, 35, 48},
	    {{ScreenKind::Graphics, 1024, 768}, std::nullopt, 1024, 768, 1, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.picture.width) + " x " + std::to_string(c.picture.height));
		const CanvasPlan plan = planCanvas({text, c.picture, text}, c.scale);
		EXPECT_EQ(plan.width, c.width);
		EXPECT_EQ(plan.height, c.height);
		EXPECT_EQ(plan.sarNum, c.sarNum);
		EXPECT_EQ(plan.sarDen, c.sarDen);
		// The text fits, centred, with 9-pixel cells where they fit across.
		const Placement &t = plan.place(text);
		EXPECT_EQ(t.cellWidth, c.width >= 720 ? 9 : 8);
		EXPECT_LE(80 * t.cellWidth * t.sx, plan.width);
		EXPECT_LE(400 * t.sy, plan.height);
		EXPECT_EQ(t.x, (plan.width - 80 * t.cellWidth * t.sx) / 2);
		EXPECT_EQ(t.y, (plan.height - 400 * t.sy) / 2);
	}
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
}

} // namespace
} // namespace placard
