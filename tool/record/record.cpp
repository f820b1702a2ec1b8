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
	void newFrame(const Screen &screen, bool, uint64_t) override
	{
		const ScreenShape shape = shapeOf(screen);
		if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
			shapes.push_back(shape);
		++frames;
	}
	void beeps(uint64_t poll, uint32_t count) override
	{
		beepPolls.insert(beepPolls.end(), count, poll);
	}
	void end(uint64_t poll) override { endPoll = poll; }

	std::vector<ScreenShape> shapes;
	std::vector<uint64_t> beepPolls;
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
class Encoding final : public FrameListener {
public:
	Encoding(const CanvasPlan &plan, FrameEncoder &encoder, ProgressBar &progress)
	    : plan_(plan), encoder_(encoder), progress_(progress)
	{
	}
	void newFrame(const Screen &screen, bool blinkOn, uint64_t poll) override
	{
		drawCanvas(screen, blinkOn, plan_, canvas_);
		encoder_.frame(canvas_, poll);
		progress_.update(poll);
	}
	void beeps(uint64_t, uint32_t) override {}
	void end(uint64_t poll) override
	{
		encoder_.finish(poll);
		progress_.update(poll);
	}

private:
	const CanvasPlan &plan_;
	FrameEncoder &encoder_;
	ProgressBar &progress_;
	IndexedFrame canvas_;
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

void checkRecordOptions(const RecordOptions &o)
{
	if (o.script && o.seconds)
		throw UsageError("--seconds sets the length of the tour, and a --script has its own");
	if (o.seconds && (*o.seconds < 0 || *o.seconds > TOUR_LONGEST_SECONDS))
		throw UsageError("--seconds " + std::to_string(*o.seconds) + ": give 0 to " +
		                 std::to_string(TOUR_LONGEST_SECONDS));
	if (o.scale && (*o.scale < 1 || *o.scale > LONGEST_SCALE))
		throw UsageError("--scale " + std::to_string(*o.scale) + ": give 1 to " +
		                 std::to_string(LONGEST_SCALE));
}

// What a run of the presentation is given.
struct RunInput {
	const LoadedPackage &file;
	const Settings &settings;
	const std::optional<std::string> &script;
};

// The run again, into an MP4 or a WebM with the beeps as its sound.
std::vector<uint8_t> encodeVideo(RecordingKind kind, const CanvasPlan &plan, const Survey &survey,
                                 ProgressBar &progress, const RunInput &run, Screen &last,
                                 uint64_t &frames)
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
		                         plan, audio, video);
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

int runRecord(const RecordOptions &o)
{
	const RecordingKind kind = kindOf(o.output);
	checkRecordOptions(o);

	Settings settings = presentSettings(o.adapter, o.noMouse);
	settings.display = DisplayKind::Headless;
	settings.inputScript = o.script;
	settings.snapshotDir.reset();

	const LoadedPackage file = loadPackageFile(o.file, o.offset);
	const PackageInfo info = inspectPackage(file);
	if (const auto why = notAPackage(file, info))
		throw ToolError(*why);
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
		bytes = encodeVideo(kind, plan, survey, progress, {file, settings, script}, last, frames);
	}
	writeFileAtomically(o.output, bytes, false, o.force, inputs);
	if (!o.quiet) {
		const uint64_t cs = survey.endPoll - 1;
		std::fprintf(
		    summaryStream(o.output), "%s: %d x %d, %llu.%02llu s, %llu frames%s\n",
		    o.output.c_str(), plan.width, plan.height, static_cast<unsigned long long>(cs / 100),
		    static_cast<unsigned long long>(cs % 100), static_cast<unsigned long long>(frames),
		    survey.beepPolls.empty()
		        ? ""
		        : (", " + std::to_string(survey.beepPolls.size()) + " beeps").c_str());
	}
	return 0;
}

} // namespace placard
