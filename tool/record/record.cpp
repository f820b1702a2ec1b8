// `placard record`: the presentation runs twice on the headless display,
// exactly alike, since its clock counts polls and not the machine's time.
// The first run finds the screens' shapes (for the canvas), the beeps (for
// the sound track) and the length (for the progress bar); the second draws
// each new frame and hands it to the GIF or the ffmpeg encoder.
#include "tool/record/record.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "display/display_factory.h"
#include "pc/machine.h"
#include "pc/settings.h"
#include "tool/common/files.h"
#include "tool/common/tool_error.h"
#include "tool/package/package_file.h"
#include "tool/record/gif_recording.h"
#include "tool/record/present.h"
#include "tool/record/record_frames.h"
#include "tool/record/video_recording.h"

namespace placard {

namespace {

enum class RecordingKind { Gif, Mp4, Webm };

RecordingKind kindOf(const std::string &output)
{
	// Standard output takes a GIF, the format that needs no seeking.
	if (isStandardOutput(output))
		return RecordingKind::Gif;
	std::string ext = output.substr(std::min(output.size(), output.rfind('.')));
	std::transform(ext.begin(), ext.end(), ext.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	if (ext == ".gif")
		return RecordingKind::Gif;
	if (ext == ".mp4")
		return RecordingKind::Mp4;
	if (ext == ".webm")
		return RecordingKind::Webm;
	throw UsageError("-o " + output +
	                 ": the recording's name must end in .gif, .mp4 or .webm (or - for a GIF on "
	                 "standard output)");
}

// The first run: what the second needs to know in advance.
class Survey final : public FrameListener {
public:
	void newFrame(const Screen &screen, bool, uint64_t poll) override
	{
		const ScreenShape shape = shapeOf(screen);
		if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
			shapes.push_back(shape);
		++frames;
		// Where the frames that Encoding gives begin.
		if (!frameStarts.empty() && lastsLessThanAFrame(frameStarts.back(), poll))
			return;
		frameStarts.push_back(poll);
	}
	void beeps(uint64_t poll, uint32_t count) override
	{
		beepPolls.insert(beepPolls.end(), count, poll);
	}
	void end(uint64_t poll) override { endPoll = poll; }

	std::vector<ScreenShape> shapes;
	std::vector<uint64_t> beepPolls;
	std::vector<uint64_t> frameStarts;
	uint64_t frames = 0;
	uint64_t endPoll = 1;
};

// A bar on standard error, redrawn when its percentage moves.
class ProgressBar {
public:
	ProgressBar(bool shown, uint64_t total) : shown_(shown), total_(std::max<uint64_t>(1, total)) {}
	~ProgressBar()
	{
		if (drawn_)
			std::fputs("\r\033[K", stderr);
	}
	ProgressBar(const ProgressBar &) = delete;
	ProgressBar &operator=(const ProgressBar &) = delete;

	void update(uint64_t done)
	{
		if (!shown_)
			return;
		const int percent = static_cast<int>(std::min<uint64_t>(done, total_) * 100 / total_);
		if (drawn_ && percent == percent_)
			return;
		percent_ = percent;
		drawn_ = true;
		constexpr int WIDTH = 40;
		std::string bar(WIDTH, ' ');
		std::fill_n(bar.begin(), percent * WIDTH / 100, '#');
		std::fprintf(stderr, "\rrecording [%s] %3d%%", bar.c_str(), percent);
		std::fflush(stderr);
	}

private:
	bool shown_ = false;
	uint64_t total_ = 1;
	int percent_ = -1;
	bool drawn_ = false;
};

// The second run: each new frame drawn on the canvas and encoded.
// The frames to the encoder, each once it is known how long it lasts: a
// screen that lasts less than a frame of the video (1/30 s) is merged into
// the one that follows, which begins in its place. Such screens are the
// presentation's in-between states (a window drawn before its lines),
// which no one sees; the first frame, which chats and feeds show as the
// recording's poster, is the first screen that a person would see. A GIF
// is made of the same frames as the videos.
class Encoding final : public FrameListener {
public:
	Encoding(const CanvasPlan &plan, FrameEncoder &encoder, ProgressBar &progress)
	    : plan_(plan), encoder_(encoder), progress_(progress)
	{
	}
	void newFrame(const Screen &screen, bool blinkOn, uint64_t poll) override
	{
		const bool shortLived = pending_ && lastsLessThanAFrame(pendingPoll_, poll);
		if (pending_ && !shortLived)
			encoder_.frame(canvas_, pendingPoll_);
		if (!shortLived)
			pendingPoll_ = poll;
		drawCanvas(screen, blinkOn, plan_, canvas_);
		pending_ = true;
		progress_.update(poll);
	}
	void beeps(uint64_t, uint32_t) override {}
	void end(uint64_t poll) override
	{
		if (pending_)
			encoder_.frame(canvas_, pendingPoll_);
		pending_ = false;
		encoder_.finish(poll);
		progress_.update(poll);
	}

private:
	const CanvasPlan &plan_;
	FrameEncoder &encoder_;
	ProgressBar &progress_;
	IndexedFrame canvas_; // the screen that began at pendingPoll_, not yet encoded
	bool pending_ = false;
	uint64_t pendingPoll_ = 0;
};

// One run of the presentation with `listener` seeing its frames.
int runOnce(const LoadedPackage &file, const Settings &settings,
            const std::optional<std::string> &script, FrameListener &listener, Screen &last)
{
	FrameFinder finder(listener);
	std::string error;
	std::unique_ptr<Display> display = makeRecordingDisplay(
	    settings, script ? std::optional<std::string_view>(*script) : std::nullopt, finder, error);
	if (!display)
		throw UsageError(error);
	return presentPackage(file, settings, *display, file.path, &last);
}

// The document's lines as the window shows them: their lengths, cut at its width.
std::vector<uint64_t> lineLengths(const PackageInfo &info)
{
	std::vector<uint64_t> lengths;
	const std::vector<uint8_t> &d = info.document;
	std::size_t start = 0;
	for (std::size_t i = 0; i <= d.size(); ++i) {
		if (i < d.size() && d[i] != 13 && d[i] != 10)
			continue;
		const int n = displayLength(d.data() + start, i - start);
		lengths.push_back(static_cast<uint64_t>(std::min(n, std::max(1, info.windowTextWidth))));
		if (i + 1 < d.size() && d[i] == 13 && d[i + 1] == 10)
			++i;
		start = i + 1;
	}
	return lengths;
}

// The options checked before any file is read; the pixel format they ask for.
PixelFormat checkRecordOptions(const RecordOptions &o, RecordingKind kind)
{
	if (o.script && o.seconds)
		throw UsageError("--seconds sets the length of the tour, and a --script has its own");
	if (o.seconds && (*o.seconds < 0 || *o.seconds > TOUR_LONGEST_SECONDS))
		throw UsageError("--seconds " + std::to_string(*o.seconds) + ": give 0 to " +
		                 std::to_string(TOUR_LONGEST_SECONDS));
	if (o.scale && (*o.scale < 1 || *o.scale > LONGEST_SCALE))
		throw UsageError("--scale " + std::to_string(*o.scale) + ": give 1 to " +
		                 std::to_string(LONGEST_SCALE));
	if (!o.pixelFormat)
		return PixelFormat::Yuv420;
	if (kind == RecordingKind::Gif)
		throw UsageError("--pixel-format is for MP4 and WebM; a GIF keeps the exact colours");
	if (*o.pixelFormat == "yuv444p")
		return PixelFormat::Yuv444;
	if (*o.pixelFormat != "yuv420p")
		throw UsageError("--pixel-format " + *o.pixelFormat + ": give yuv420p or yuv444p");
	return PixelFormat::Yuv420;
}

// What a run of the presentation is given.
struct RunInput {
	const LoadedPackage &file;
	const Settings &settings;
	const std::optional<std::string> &script;
};

// The run again, into an MP4 or a WebM with the beeps as its sound.
std::vector<uint8_t> encodeVideo(RecordingKind kind, PixelFormat format, const CanvasPlan &plan,
                                 const Survey &survey, ProgressBar &progress, const RunInput &run,
                                 Screen &last, uint64_t &frames)
{
	ScratchFolder scratch;
	const std::string audio = scratch.file("beep.raw");
	const std::vector<int16_t> track = beepTrack(survey.beepPolls, survey.endPoll);
	writeFileAtomically(
	    audio, {reinterpret_cast<const uint8_t *>(track.data()), track.size() * sizeof(int16_t)},
	    false, true);
	const std::string video = scratch.file(kind == RecordingKind::Mp4 ? "video.mp4" : "video.webm");
	{
		VideoRecording recording(kind == RecordingKind::Mp4 ? VideoKind::Mp4 : VideoKind::Webm,
		                         format, plan, survey.frameStarts, survey.endPoll,
		                         scratch.file("frame-times.txt"), audio, video);
		Encoding encoding(plan, recording, progress);
		runOnce(run.file, run.settings, run.script, encoding, last);
		frames = recording.framesSent();
	}
	return readFileBytes(video, std::size_t(4) << 30);
}

} // namespace

std::string tourScript(const PackageInfo &info, int seconds)
{
	std::string script = "# The tour of the presentation.\n";
	uint64_t previous = 0;
	const auto at = [&](uint64_t poll, const char *line) {
		script += "+" + std::to_string(poll - previous) + " " + line + "\n";
		previous = poll;
	};
	// Poll 1 is the start, so 3 s later is poll 301.
	uint64_t now = 1 + TOUR_PICTURE_POLLS;
	if (info.hasWindow) {
		const std::vector<uint64_t> lengths = lineLengths(info);
		const uint64_t limit = now + static_cast<uint64_t>(seconds) * POLLS_PER_SECOND;
		for (std::size_t next = static_cast<std::size_t>(std::max(info.visibleLines, 1));
		     next < lengths.size() && now < limit; ++next) {
			at(now, "key Down");
			now += std::max(TOUR_SHORTEST_LINE_POLLS, lengths[next] * TOUR_POLLS_PER_CHARACTER);
		}
		now = std::min(now, limit);
		at(now, "key Esc");
	} else {
		at(now, "key Space");
	}
	if (info.hasPage)
		at(now + TOUR_PAGE_POLLS, "key Space");
	return script;
}

// The largest frames that each kind of recording takes: H.264's largest
// level (6.2) allows 139,264 macroblocks of 16 x 16 a frame (8192 x 4352)
// and a side of at most 16,880 pixels; VP9's (6.2) 35,651,584 pixels and a
// side of 16,384; a GIF a side of 65,535.
constexpr uint64_t H264_MACROBLOCK_LIMIT = 139'264;
constexpr int H264_SIDE_LIMIT = 16'880;
constexpr uint64_t VP9_PIXEL_LIMIT = 35'651'584;
constexpr int VP9_SIDE_LIMIT = 16'384;
constexpr int GIF_SIDE_LIMIT = 65'535;
// The memory that a recording may take, and what each kind takes a pixel
// of its frames, as measured: ffmpeg's H.264 and VP9 encoders hold many
// frames ahead (about 600 and 390 bytes a pixel on a machine of 16 cores),
// the GIF encoder about 4.
constexpr uint64_t RECORDING_BYTE_LIMIT = uint64_t(1) << 30;
constexpr uint64_t MP4_BYTES_PER_PIXEL = 640;
constexpr uint64_t WEBM_BYTES_PER_PIXEL = 400;
constexpr uint64_t GIF_BYTES_PER_PIXEL = 8;

// Refuses, before anything is encoded, a plan whose frames are larger than
// the codec allows, or that would take more memory than is allowed.
void checkPlan(const CanvasPlan &plan, RecordingKind kind, std::optional<int> scale)
{
	const bool video = kind != RecordingKind::Gif;
	const int width = video ? plan.videoWidth : plan.width;
	const int height = video ? plan.videoHeight : plan.height;
	const std::string size = std::to_string(width) + " x " + std::to_string(height);
	const std::string what =
	    scale ? "--scale " + std::to_string(*scale) + ": the frames would be " + size
	          : "the frames would be " + size;
	const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
	const uint64_t macroblocks =
	    static_cast<uint64_t>((width + 15) / 16) * static_cast<uint64_t>((height + 15) / 16);
	const bool smaller = !scale || *scale > 1;
	const std::string advice = smaller ? " (a smaller --scale makes them smaller)" : "";
	if (kind == RecordingKind::Mp4 && (macroblocks > H264_MACROBLOCK_LIMIT ||
	                                   width > H264_SIDE_LIMIT || height > H264_SIDE_LIMIT))
		throw ToolError(what + ", more than H.264 allows: its largest level, 6.2, takes " +
		                std::to_string(H264_MACROBLOCK_LIMIT) +
		                " macroblocks of 16 x 16 (8192 x 4352) and a side of " +
		                std::to_string(H264_SIDE_LIMIT) + advice);
	if (kind == RecordingKind::Webm &&
	    (pixels > VP9_PIXEL_LIMIT || width > VP9_SIDE_LIMIT || height > VP9_SIDE_LIMIT))
		throw ToolError(what + ", more than VP9 allows: its largest level, 6.2, takes " +
		                std::to_string(VP9_PIXEL_LIMIT) + " pixels (8192 x 4352) and a side of " +
		                std::to_string(VP9_SIDE_LIMIT) + advice);
	if (kind == RecordingKind::Gif && (width > GIF_SIDE_LIMIT || height > GIF_SIDE_LIMIT))
		throw ToolError(what + ", more than a GIF allows: a side of " +
		                std::to_string(GIF_SIDE_LIMIT) + advice);
	const uint64_t perPixel = kind == RecordingKind::Mp4    ? MP4_BYTES_PER_PIXEL
	                          : kind == RecordingKind::Webm ? WEBM_BYTES_PER_PIXEL
	                                                        : GIF_BYTES_PER_PIXEL;
	const uint64_t need = pixels * perPixel;
	if (need > RECORDING_BYTE_LIMIT)
		throw ToolError(what + ", and recording them would take about " +
		                std::to_string((need + (uint64_t(1) << 29)) >> 30) + " GB (" +
		                (kind == RecordingKind::Gif ? std::string("the GIF encoder")
		                                            : std::string("ffmpeg's encoder")) +
		                ", about " + std::to_string(perPixel) +
		                " bytes a pixel), more than the 1 GB allowed" + advice);
}

int runRecord(const RecordOptions &o)
{
	const RecordingKind kind = kindOf(o.output);
	const PixelFormat format = checkRecordOptions(o, kind);

	Settings settings = presentSettings(o.adapter, o.noMouse);
	settings.display = DisplayKind::Headless;
	settings.inputScript = o.script;
	settings.snapshotDir.reset();

	const Announcement announcement = o.open(o.file, o.offset);
	const LoadedPackage &file = announcement.file;
	const PackageInfo &info = announcement.info;
	std::vector<std::string> inputs = {o.file};
	if (o.script)
		inputs.push_back(*o.script);
	checkOutput(o.output, o.force, inputs);
	std::optional<std::string> script;
	if (!o.script)
		script = tourScript(info, o.seconds.value_or(TOUR_DEFAULT_SECONDS));

	Survey survey;
	Screen last;
	const int status = runOnce(file, settings, script, survey, last);
	if (status == 1 && last.kind == ScreenKind::Text) {
		printUnsupported(file, settings, last);
		return status;
	}
	// Ctrl-Break from a script is a way to end; any other status is a
	// failure that the run has reported.
	if (status != 0 && status != 255)
		return status;

	const CanvasPlan plan = planCanvas(survey.shapes, o.scale);
	checkPlan(plan, kind, o.scale);
	ProgressBar progress(!o.quiet && ::isatty(STDERR_FILENO), survey.endPoll);
	std::vector<uint8_t> bytes;
	uint64_t frames = 0;
	if (kind == RecordingKind::Gif) {
		GifRecording gif;
		Encoding encoding(plan, gif, progress);
		runOnce(file, settings, script, encoding, last);
		bytes = gif.bytes();
		frames = gif.framesWritten();
	} else {
		bytes = encodeVideo(kind, format, plan, survey, progress, {file, settings, script}, last,
		                    frames);
	}
	writeFileAtomically(o.output, bytes, false, o.force, inputs);
	if (!o.quiet) {
		const uint64_t cs = survey.endPoll - 1;
		const bool video = kind != RecordingKind::Gif;
		std::fprintf(
		    summaryStream(o.output), "%s: %d x %d, %llu.%02llu s, %llu frames%s\n",
		    o.output.c_str(), video ? plan.videoWidth : plan.width,
		    video ? plan.videoHeight : plan.height, static_cast<unsigned long long>(cs / 100),
		    static_cast<unsigned long long>(cs % 100), static_cast<unsigned long long>(frames),
		    survey.beepPolls.empty()
		        ? ""
		        : (", " + std::to_string(survey.beepPolls.size()) + " beeps").c_str());
	}
	return 0;
}

} // namespace placard
