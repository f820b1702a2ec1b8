// A recording as MP4 (H.264, yuv420p, AAC) or WebM (VP9, Opus), made by the
// ffmpeg program: raw RGB frames, each screen scaled to the video's 4:3 in
// square pixels, go to it on a pipe, each distinct screen once; a filter
// script gives each its time, known from the recording's first run; the
// beep track comes from a file. The video's frames are as long as the
// screens last (a variable frame rate), so that a screen held for seconds
// is encoded once, not 30 times a second. The program, not the libraries:
// Debian's libavcodec is built with x264 and so is GPL, and a separate program keeps it out of
// placard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/types.h>

#include "tool/record/record_frames.h"

namespace placard {

enum class VideoKind { Mp4, Webm };

// How the colours are sampled: yuv420p keeps one colour for each 2 x 2
// pixels, which every player plays; yuv444p keeps each pixel's, which thin
// coloured text needs to stay crisp, and which fewer players play.
enum class PixelFormat { Yuv420, Yuv444 };

constexpr int AUDIO_SAMPLE_RATE = 48000; // what Opus takes, and AAC as well

// The beep track of a recording that ends just before `endPoll`: each beep
// at the time of its poll, or just after the one before it while that one
// still sounds, as the BIOS sounds them one after another.
std::vector<int16_t> beepTrack(const std::vector<uint64_t> &beepPolls, uint64_t endPoll);

// The command line that makes the video: no shell; every file is named with
// the file: protocol, so that no name is taken for an option, a protocol or
// a device, and the format is given, not guessed from a name.
std::vector<std::string> ffmpegArguments(VideoKind kind, PixelFormat format, const CanvasPlan &plan,
                                         const std::string &timesPath, const std::string &audioPath,
                                         const std::string &outputPath);

// The filter that gives frame N (from 0) the time of `frameStarts[N]`, in
// hundredths, and square pixels: a balanced tree of comparisons, as deep as
// the logarithm of their number.
std::string frameTimesFilter(const std::vector<uint64_t> &frameStarts);

class VideoRecording final : public FrameEncoder {
public:
	// Starts ffmpeg on the frames of `plan` that begin at the polls
	// `frameStarts`, in a recording that ends just before `endPoll`; their
	// times go to the file `timesPath`, the audio is in `audioPath`, the
	// video goes to `outputPath`. Throws ToolError where ffmpeg is not
	// there, naming Debian's package.
	VideoRecording(VideoKind kind, PixelFormat format, const CanvasPlan &plan,
	               std::vector<uint64_t> frameStarts, uint64_t endPoll,
	               const std::string &timesPath, const std::string &audioPath,
	               const std::string &outputPath);
	~VideoRecording() override;
	VideoRecording(const VideoRecording &) = delete;
	VideoRecording &operator=(const VideoRecording &) = delete;

	void frame(const IndexedFrame &canvas, uint64_t poll) override;
	// Sends the last frame again at the end, and waits for ffmpeg to finish
	// the file.
	void finish(uint64_t endPoll) override;

	uint64_t framesSent() const { return sent_; }

private:
	void send();
	void stop();
	int waitForFfmpeg();
	static void checkStatus(int status);
	[[noreturn]] void failed();

	pid_t pid_ = -1;
	int pipe_ = -1;
	int width_ = 0;
	int height_ = 0;
	std::vector<uint8_t> rgb_; // the current frame, as ffmpeg takes it
	std::vector<uint64_t> frameStarts_;
	uint64_t sent_ = 0;
	struct sigaction oldPipeAction_ {}; // restored when ffmpeg is done
};

} // namespace placard
