// The frames of a recording: the virtual clock that turns the headless
// display's polls into time, the screens as frames of one canvas scaled by
// whole numbers, and the sink that finds where a new frame begins.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/blink.h"
#include "display/display_factory.h"
#include "pc/screen.h"

namespace placard {

// The recording's clock: poll N of the headless run is at (N - 1)
// hundredths of a second, whatever the machine's speed, so the first poll
// starts the recording. A hundredth of a second is also a GIF's unit of
// delay.
constexpr uint64_t POLLS_PER_SECOND = 100;
constexpr int64_t MICROSECONDS_PER_POLL = 1'000'000 / POLLS_PER_SECOND;
// The screen that the presentation ends on is held this long.
constexpr uint64_t END_HOLD_POLLS = POLLS_PER_SECOND;
// A script that has run out while the presentation waits ends the recording
// this long after its last line.
constexpr uint64_t SCRIPT_RUN_OUT_POLLS = POLLS_PER_SECOND;

// The microseconds since the recording began at poll `poll` (from 1).
constexpr int64_t pollTimeUs(uint64_t poll)
{
	return poll == 0 ? 0 : static_cast<int64_t>(poll - 1) * MICROSECONDS_PER_POLL;
}

// What decides a frame's size: graphics pixels, or text cells.
struct ScreenShape {
	ScreenKind kind = ScreenKind::Text;
	int width = 0; // pixels; text: columns
	int height = 0;
	bool operator==(const ScreenShape &) const = default;
};
ScreenShape shapeOf(const Screen &screen);

// Where one shape goes on the canvas: each pixel becomes sx x sy pixels,
// and the whole lies at (x, y), centred; text is drawn with cells
// `cellWidth` pixels wide.
struct Placement {
	ScreenShape shape;
	int cellWidth = 8;
	int sx = 1;
	int sy = 1;
	int x = 0;
	int y = 0;
};

// The canvas of one recording, which every frame shares. The first
// graphics shape (the picture's mode; else the first shape) is scaled by
// `scale` across (by default 2 for a 320-pixel mode, else 1) and by the
// whole number nearest to the 4:3 shape down; the canvas is its size, grown
// where another shape needs more room at 1. Every other shape takes the
// largest whole scale that fits, text with 9-pixel cells when they fit
// across, else 8. Sizes are even, as yuv420p needs. `sarNum` / `sarDen` is
// the width of a canvas pixel against its height that shows the picture at
// 4:3 (a video's sample aspect ratio).
struct CanvasPlan {
	int width = 0;
	int height = 0;
	int sarNum = 1;
	int sarDen = 1;
	std::vector<Placement> placements;
	const Placement &place(const ScreenShape &shape) const;
};

// The whole-number scale down for `across`, nearest to the 4:3 shape.
int scaleDown(const ScreenShape &shape, int pixelWidth, int across);

// The plan for the shapes that a run showed (in order); `scale` from 1.
CanvasPlan planCanvas(const std::vector<ScreenShape> &shapes, std::optional<int> scale);

// A frame of indexed pixels and the colours of its indices (0x00RRGGBB, at
// most 256); `black` is an index that shows black, for the border.
struct IndexedFrame {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;
	std::vector<uint32_t> palette;
	uint8_t black = 0;
	bool operator==(const IndexedFrame &) const = default;
};

// The screen as the canvas shows it with blinking text in phase `blinkOn`:
// graphics with the mode's exact colours, text with its 16, a border of
// black around it.
void drawCanvas(const Screen &screen, bool blinkOn, const CanvasPlan &plan, IndexedFrame &canvas);

// Where the frames of a recording go: each new frame of the canvas with
// the poll it begins at, in order, then the poll just after the last.
class FrameEncoder {
public:
	virtual ~FrameEncoder() = default;
	virtual void frame(const IndexedFrame &canvas, uint64_t poll) = 0;
	virtual void finish(uint64_t endPoll) = 0;
};

// What the recording's frames are told as the run goes on.
class FrameListener {
public:
	virtual ~FrameListener() = default;
	// A new frame begins at `poll`: the screen, in this blink phase.
	virtual void newFrame(const Screen &screen, bool blinkOn, uint64_t poll) = 0;
	// `count` BEL bytes sounded by `poll`.
	virtual void beeps(uint64_t poll, uint32_t count) = 0;
	// The recording ends just before `poll`.
	virtual void end(uint64_t poll) = 0;
};

// The sink for the headless display: a new frame wherever the screen
// changed or its blink phase moved on the virtual clock; ends a run whose
// script has run out SCRIPT_RUN_OUT_POLLS after its last line; holds the
// last screen END_HOLD_POLLS when the presentation ends by itself.
class FrameFinder final : public FrameSink {
public:
	explicit FrameFinder(FrameListener &listener) : listener_(listener) {}

	void frame(const Screen &screen, const FramePoll &poll) override;
	void finish(const Screen &screen) override;

private:
	void look(const Screen &screen, uint64_t poll);

	FrameListener &listener_;
	BlinkClock blink_{BlinkClock::Clock::time_point{}};
	bool started_ = false;
	uint64_t changes_ = 0;
	bool blinkOn_ = true;
	uint32_t beeps_ = 0;
	uint64_t lastPoll_ = 0;
	bool stopped_ = false;
};

} // namespace placard
