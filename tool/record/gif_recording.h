// A recording as an animated GIF, with giflib: one byte a pixel in the
// screen's exact colours, each frame only the rectangle that changed, and
// each frame's delay in the hundredths of a second of the recording's clock.
#pragma once

#include <cstdint>
#include <vector>

#include "tool/record/record_frames.h"

struct GifFileType;

namespace placard {

// Browsers play a GIF delay below 2 hundredths as 10: a frame shorter than
// that gives its time to the next one.
constexpr uint64_t GIF_SHORTEST_DELAY = 2;
// The longest delay a GIF frame can carry; a longer frame is continued by
// frames of one unchanged pixel.
constexpr uint64_t GIF_LONGEST_DELAY = 65535;

class GifRecording final : public FrameEncoder {
public:
	GifRecording() = default;
	~GifRecording() override;
	GifRecording(const GifRecording &) = delete;
	GifRecording &operator=(const GifRecording &) = delete;

	void frame(const IndexedFrame &canvas, uint64_t poll) override;
	void finish(uint64_t endPoll) override;

	// The GIF file, complete after finish().
	const std::vector<uint8_t> &bytes() const { return bytes_; }
	unsigned framesWritten() const { return written_; }

	// The GIF's own output: appends to bytes_.
	int take(const uint8_t *data, int n);

private:
	void open(const IndexedFrame &first);
	void write(uint64_t delay);
	void check(int result, const char *what);

	GifFileType *gif_ = nullptr;
	std::vector<uint8_t> bytes_;
	std::vector<uint32_t> global_; // the global colour table, padded
	IndexedFrame pending_;         // the frame whose delay is not known yet
	uint64_t pendingStart_ = 0;
	bool havePending_ = false;
	IndexedFrame shown_; // what the GIF shows after the frames written
	bool haveShown_ = false;
	unsigned written_ = 0;
};

} // namespace placard
