// A recording as MP4 (H.264, yuv420p, AAC) or WebM (VP9, Opus), made by the
// ffmpeg program: raw RGB frames go to it on a pipe, the beep track from a
// file. The program, not the libraries: Debian's libavcodec is built with
// x264 and so is GPL, and a separate program keeps it out of placard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/types.h>

#include "tool/record/record_frames.h"

namespace placard {

enum class VideoKind { Mp4, Webm };

constexpr int VIDEO_FRAMES_PER_SECOND = 30;
constexpr int AUDIO_SAMPLE_RATE = 48000; // what Opus takes, and AAC as well

// The beep track of a recording that ends just before `endPoll`: each beep
// at the time of its poll, or just after the one before it while that one
// still sounds, as the BIOS sounds them one after another.
std::vector<int16_t> beepTrack(const std::vector<uint64_t> &beepPolls, uint64_t endPoll);

// The command line that makes the video: no shell; every file is named with
// the file: protocol, so that no name is taken for an option, a protocol or
// a device, and the format is given, not guessed from a name.
std::vector<std::string> ffmpegArguments(VideoKind kind, const CanvasPlan &plan,
                                         const std::string &audioPath,
                                         const std::string &outputPath);

class VideoRecording final : public FrameEncoder {
public:
	// Starts ffmpeg on the frames of `plan`; the audio is in `audioPath`,
	// the video goes to `outputPath`. Throws ToolError where ffmpeg is not
	// there, naming Debian's package.
	VideoRecording(VideoKind kind, const CanvasPlan &plan, const std::string &audioPath,
	               const std::string &outputPath);
	~VideoRecording() override;
	VideoRecording(const VideoRecording &) = delete;
	VideoRecording &operator=(const VideoRecording &) = delete;

	void frame(const IndexedFrame &canvas, uint64_t poll) override;
	// Sends the last frames, and waits for ffmpeg to finish the file.
	void finish(uint64_t endPoll) override;

	uint64_t framesSent() const { return sent_; }

private:
	// Sends the frame shown until video frames reach `poll`.
	void sendUntil(uint64_t poll);
	void stop();
	int waitForFfmpeg();
	static void checkStatus(int status);
	[[noreturn]] void failed();

	pid_t pid_ = -1;
	int pipe_ = -1;
	std::vector<uint8_t> rgb_; // the current frame, as ffmpeg takes it
	bool haveFrame_ = false;
	uint64_t sent_ = 0;
	struct sigaction oldPipeAction_ {}; // restored when ffmpeg is done
};

} // namespace placard
