// Running ffmpeg for a video: started with posix_spawnp and an argument
// vector (no shell), the frames written to its standard input, SIGPIPE
// ignored meanwhile so that an ffmpeg that stops early gives an error here
// instead of ending placard.
#include "tool/record/video_recording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "display/beep_sound.h"
#include "tool/common/tool_error.h"

// Encodes a recording by piping raw RGB pictures to a child ffmpeg at a constant frame rate. The
// constructor starts the child; frame() first repeats the stored picture up to the new poll, then
// stores the new one; finish() sends the rest, closes the pipe and checks the exit status. pid_
// and pipe_ go back to -1 once released, so the destructor knows what is left to clean up.
extern char **environ;

namespace placard {

namespace {

constexpr const char *FFMPEG = "ffmpeg";
constexpr uint64_t SAMPLES_PER_POLL = AUDIO_SAMPLE_RATE / POLLS_PER_SECOND;

// Video frame k shows the time k / VIDEO_FRAMES_PER_SECOND; the frames
// before the time of `poll`.
uint64_t framesBefore(uint64_t poll)
{
	// Rounds up, so a frame exactly at the poll's time is not counted. At 100 polls per second,
	// say, poll 11 is 0.10 s and gives (10 * 30 + 99) / 100 = 3, frames 0 to 2. Polls 0 and 1 both
	// give 0.
	const uint64_t cs = poll == 0 ? 0 : poll - 1;
	// k * POLLS_PER_SECOND < cs * VIDEO_FRAMES_PER_SECOND
	return (cs * VIDEO_FRAMES_PER_SECOND + POLLS_PER_SECOND - 1) / POLLS_PER_SECOND;
}

} // namespace

std::vector<int16_t> beepTrack(const std::vector<uint64_t> &beepPolls, uint64_t endPoll)
{
	const uint64_t length = (endPoll > 1 ? endPoll - 1 : 0) * SAMPLES_PER_POLL;
	std::vector<int16_t> track(static_cast<std::size_t>(length), 0);
	const std::vector<int16_t> beep = beepSamples(AUDIO_SAMPLE_RATE);
	uint64_t free = 0; // the first sample after the beeps placed so far
	for (const uint64_t poll : beepPolls) {
		// Polls count from 1 and must ascend. With 480 samples to a poll and a beep of 4800, say,
		// beeps at polls 1 and 5 start at 0 and 4800, not 1920.
		const uint64_t at = std::max(free, (poll - 1) * SAMPLES_PER_POLL);
		for (std::size_t i = 0; i < beep.size() && at + i < length; ++i)
			track[static_cast<std::size_t>(at + i)] = beep[i];
		free = at + beep.size();
	}
	return track;
}

std::vector<std::string> ffmpegArguments(VideoKind kind, const CanvasPlan &plan,
                                         const std::string &audioPath,
                                         const std::string &outputPath)
{
	// Order matters: options before an -i describe that input, and -map counts inputs from 0, so
	// the frames must stay first and the audio second.
	std::vector<std::string> args = {
	    FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
	    // The frames on standard input.
	    "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size",
	    std::to_string(plan.width) + "x" + std::to_string(plan.height), "-framerate",
	    std::to_string(VIDEO_FRAMES_PER_SECOND), "-i", "pipe:0",
	    // The beep track.
	    "-f", "s16le", "-ar", std::to_string(AUDIO_SAMPLE_RATE), "-ac", "1", "-i",
	    "file:" + audioPath, "-map", "0:v", "-map", "1:a",
	    // The picture's pixels at 4:3 on playback.
	    "-vf", "setsar=" + std::to_string(plan.sarNum) + "/" + std::to_string(plan.sarDen),
	    "-pix_fmt", "yuv420p", "-colorspace", "smpte170m", "-color_primaries", "smpte170m",
	    "-color_trc", "smpte170m", "-color_range", "tv"};
	if (kind == VideoKind::Mp4) {
		const std::vector<std::string> mp4 = {
		    "-c:v", "libx264", "-preset", "medium", "-crf",      "18",         "-tune", "animation",
		    "-c:a", "aac",     "-b:a",    "128k",   "-movflags", "+faststart", "-f",    "mp4"};
		args.insert(args.end(), mp4.begin(), mp4.end());
	} else {
		const std::vector<std::string> webm = {"-c:v",    "libvpx-vp9", "-crf", "30",        "-b:v",
		                                       "0",       "-deadline",  "good", "-cpu-used", "4",
		                                       "-row-mt", "1",          "-c:a", "libopus",   "-b:a",
		                                       "96k",     "-f",         "webm"};
		args.insert(args.end(), webm.begin(), webm.end());
	}
	args.push_back("file:" + outputPath);
	return args;
}

VideoRecording::VideoRecording(VideoKind kind, const CanvasPlan &plan, const std::string &audioPath,
                               const std::string &outputPath)
{
	const std::vector<std::string> args = ffmpegArguments(kind, plan, audioPath, outputPath);
	std::vector<char *> argv;
	// The pointers lead into args, which must stay unchanged until the spawn.
	for (const std::string &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);

	int fds[2] = {-1, -1};
	// Close-on-exec keeps the write end out of ffmpeg, which would otherwise never see its input
	// end.
	if (::pipe2(fds, O_CLOEXEC) != 0)
		throw ToolError(std::string("cannot make a pipe for ffmpeg (") + std::strerror(errno) +
		                ")");
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
	// Standard error stays shared, so ffmpeg's own message reaches the user.
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	const int error = ::posix_spawnp(&pid_, FFMPEG, &actions, nullptr, argv.data(), environ);
	// The read end is closed here too: while this process held it, writing after ffmpeg's exit
	// would block on a full pipe instead of failing.
	posix_spawn_file_actions_destroy(&actions);
	::close(fds[0]);
	if (error != 0) {
		::close(fds[1]);
		pid_ = -1;
		if (error == ENOENT)
			throw ToolError("MP4 and WebM recordings are made by the ffmpeg program, which is not "
			                "installed here (Debian's package ffmpeg: apt-get install ffmpeg)");
		throw ToolError(std::string("cannot start ffmpeg (") + std::strerror(error) + ")");
	}
	pipe_ = fds[1];
	// Set after the spawn, because an ignored signal stays ignored across exec and ffmpeg would
	// inherit that.
	struct sigaction ignore {};
	ignore.sa_handler = SIG_IGN;
	sigemptyset(&ignore.sa_mask);
	sigaction(SIGPIPE, &ignore, &oldPipeAction_);
	// Three bytes a pixel; frame() fills this without a bounds check, so each canvas must have the
	// plan's size.
	rgb_.resize(static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.height) * 3);
}

VideoRecording::~VideoRecording()
{
	// The signal comes before the pipe is closed, since a closed pipe alone looks like the normal
	// end of the frames.
	if (pid_ > 0) {
		// Ended early (an error): ffmpeg is told to stop, and waited for.
		::kill(pid_, SIGTERM);
		stop();
		waitForFfmpeg();
	}
	stop();
}

int VideoRecording::waitForFfmpeg()
{
	int status = 0;
	while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
	}
	// Marks the child as reaped, so the destructor neither signals nor waits for a process number
	// that may be reused.
	pid_ = -1;
	return status;
}

void VideoRecording::checkStatus(int status)
{
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
		return;
	if (WIFEXITED(status))
		throw ToolError("ffmpeg failed with status " + std::to_string(WEXITSTATUS(status)) +
		                " (its message is above)");
	throw ToolError("ffmpeg ended by signal " + std::to_string(WTERMSIG(status)));
}

void VideoRecording::stop()
{
	// Safe to repeat: the old SIGPIPE action is put back once, together with the close.
	if (pipe_ >= 0) {
		::close(pipe_);
		pipe_ = -1;
		sigaction(SIGPIPE, &oldPipeAction_, nullptr);
	}
}

void VideoRecording::failed()
{
	// ffmpeg's exit status explains more than the write error, so it is reported first; the last
	// throw is for an ffmpeg that exited with 0 too soon.
	stop();
	checkStatus(waitForFfmpeg());
	throw ToolError("ffmpeg stopped taking frames");
}

void VideoRecording::sendUntil(uint64_t poll)
{
	const uint64_t until = framesBefore(poll);
	// Before the first picture nothing is sent and sent_ stays 0, so that picture later fills the
	// video from its start.
	for (; haveFrame_ && sent_ < until; ++sent_) {
		const uint8_t *data = rgb_.data();
		std::size_t left = rgb_.size();
		// A write may take only part of the picture; the rest must follow, or all later pixels
		// would shift.
		while (left > 0) {
			const ssize_t n = ::write(pipe_, data, left);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				failed();
			data += n;
			left -= static_cast<std::size_t>(n);
		}
	}
}

void VideoRecording::frame(const IndexedFrame &canvas, uint64_t poll)
{
	// Must precede the overwriting of rgb_, which still holds the picture shown until this poll.
	sendUntil(poll);
	uint8_t *out = rgb_.data();
	for (const uint8_t index : canvas.pixels) {
		// An index past the palette takes its last entry: with 16 colours, 200 reads entry 15.
		const uint32_t c = canvas.palette[std::min<std::size_t>(index, canvas.palette.size() - 1)];
		*out++ = static_cast<uint8_t>(c >> 16);
		*out++ = static_cast<uint8_t>(c >> 8);
		*out++ = static_cast<uint8_t>(c);
	}
	haveFrame_ = true;
}

void VideoRecording::finish(uint64_t endPoll)
{
	// Poll 2 is the first that yields a video frame, so even the shortest recording shows its
	// picture.
	sendUntil(std::max<uint64_t>(endPoll, 2));
	if (sent_ == 0)
		throw ToolError("the recording has no frame");
	// Closing first is what ends ffmpeg's input; waiting before it would hang.
	stop();
	checkStatus(waitForFfmpeg());
}

} // namespace placard
