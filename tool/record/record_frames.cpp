// The frames of a recording: the canvas plan, drawing a screen onto it, and
// finding where frames begin on the virtual clock.
#include "tool/record/record_frames.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>

#include "display/screen_image.h"
#include "pc/palettes.h"

namespace placard {

namespace {

// Text shapes are counted in cells, so this turns rows into canvas pixels. It has to equal the
// height of the glyphs that renderScreen draws, or placements would not match what drawCanvas
// copies.
constexpr int TEXT_CELL_HEIGHT_PX = 16;

int pixelWidth(const ScreenShape &shape, int cellWidth)
{
	return shape.kind == ScreenKind::Text ? shape.width * cellWidth : shape.width;
}

int pixelHeight(const ScreenShape &shape)
{
	return shape.kind == ScreenKind::Text ? shape.height * TEXT_CELL_HEIGHT_PX : shape.height;
}

// The largest placement of `shape` that fits `w` x `h`, or one at scale 1
// when none does.
Placement largestFitting(const ScreenShape &shape, int w, int h, bool &fits)
{
	// Nine-pixel cells are tried at every scale before eight-pixel ones. On a 640 x 400 canvas, 80
	// x 25 text needs 720 across with 9, so it ends up with 8 at scale 1.
	const std::array<int, 2> cells = {9, 8};
	for (const int cellWidth : cells) {
		// Graphics widths ignore the cell width, so a second pass would only repeat the first.
		if (shape.kind != ScreenKind::Text && cellWidth == 8)
			break;
		const int pw = pixelWidth(shape, cellWidth);
		const int ph = pixelHeight(shape);
		// Starts at the largest scale the width allows and steps down until the height fits too.
		for (int k = std::max(1, w / std::max(1, pw)); k >= 1; --k) {
			const int sy = scaleDown(shape, pw, k);
			if (pw * k <= w && ph * sy <= h) {
				fits = true;
				return {shape, cellWidth, k, sy, 0, 0};
			}
		}
	}
	fits = false;
	return {shape, 8, 1, scaleDown(shape, pixelWidth(shape, 8), 1), 0, 0};
}

} // namespace

ScreenShape shapeOf(const Screen &screen)
{
	return {screen.kind, screen.width, screen.height};
}

// Needs a plan from planCanvas, which leaves at least one placement; a shape that was not planned
// gets the primary's.
const Placement &CanvasPlan::place(const ScreenShape &shape) const
{
	for (const Placement &p : placements)
		if (p.shape == shape)
			return p;
	return placements.front();
}

int scaleDown(const ScreenShape &shape, int pixelWidth, int across)
{
	// A 4:3 monitor shows the screen's width in 3/4 of it down.
	const long long height = pixelHeight(shape);
	// The scale wanted is across * width * 3 / (4 * height), and adding half the divisor rounds
	// it. For 320 x 200 at 2 across, 1920 / 800 = 2.4 gives 2. The height must not be zero.
	const long long wanted = static_cast<long long>(across) * pixelWidth * 3;
	const long long sy = (wanted + 2 * height) / (4 * height); // rounded
	return static_cast<int>(std::max<long long>(1, sy));
}

CanvasPlan planCanvas(const std::vector<ScreenShape> &seen, std::optional<int> scale)
{
	std::vector<ScreenShape> shapes = seen;
	if (shapes.empty())
		shapes.push_back({ScreenKind::Text, TEXT_COLUMNS, TEXT_ROWS});
	auto primary = std::find_if(shapes.begin(), shapes.end(), [](const ScreenShape &s) {
		return s.kind == ScreenKind::Graphics;
	});
	if (primary == shapes.end())
		primary = shapes.begin();
	// Moves the primary to the front and keeps the others in order, since place() falls back on
	// the front and the canvas size starts from it.
	std::rotate(shapes.begin(), primary, primary + 1);

	CanvasPlan plan;
	const ScreenShape &first = shapes.front();
	const int cellWidth = 9;
	const int across =
	    scale.value_or(first.kind == ScreenKind::Graphics && first.width == 320 ? 2 : 1);
	const int pw = pixelWidth(first, cellWidth);
	const int ph = pixelHeight(first);
	const int sy = scaleDown(first, pw, across);
	plan.placements.push_back({first, cellWidth, across, sy, 0, 0});
	plan.width = pw * across;
	plan.height = ph * sy;
	// This pass only grows the canvas. Its placements are dropped, because a later shape may still
	// enlarge the canvas and let an earlier one take a larger scale.
	for (std::size_t i = 1; i < shapes.size(); ++i) {
		bool fits = false;
		const Placement p = largestFitting(shapes[i], plan.width, plan.height, fits);
		if (!fits) {
			plan.width = std::max(plan.width, pixelWidth(p.shape, p.cellWidth) * p.sx);
			plan.height = std::max(plan.height, pixelHeight(p.shape) * p.sy);
		}
	}
	plan.width += plan.width % 2;
	plan.height += plan.height % 2;
	// By now each shape fits at least at scale 1, so `fits` needs no check.
	for (std::size_t i = 1; i < shapes.size(); ++i) {
		bool fits = false;
		plan.placements.push_back(largestFitting(shapes[i], plan.width, plan.height, fits));
	}
	for (Placement &p : plan.placements) {
		p.x = (plan.width - pixelWidth(p.shape, p.cellWidth) * p.sx) / 2;
		p.y = (plan.height - pixelHeight(p.shape) * p.sy) / 2;
	}

	// A pixel of the picture is (4/3) / (W/H) as wide as high on the monitor,
	// and sx / sy of that in canvas pixels.
	const long long num = 4LL * ph * sy;
	const long long den = 3LL * pw * across;
	const long long g = std::gcd(num, den);
	plan.sarNum = static_cast<int>(num / g);
	plan.sarDen = static_cast<int>(den / g);
	return plan;
}

void drawCanvas(const Screen &screen, bool blinkOn, const CanvasPlan &plan, IndexedFrame &canvas)
{
	const Placement &p = plan.place(shapeOf(screen));
	// The screen as indices of its own colours.
	std::vector<uint8_t> source;
	int sw = 0;
	int sh = 0;
	canvas.palette.clear();
	if (screen.kind == ScreenKind::Graphics) {
		sw = screen.width;
		sh = screen.height;
		const int colors = std::clamp(screen.colorCount, 1, 256);
		for (int i = 0; i < colors; ++i)
			canvas.palette.push_back(rgbOf(screen.palette[static_cast<std::size_t>(i)]));
		if (colors < 256) {
			// Values at or above the colour count show black, as the border.
			canvas.palette.push_back(0);
			// With 16 colours, black becomes index 16 and a pixel of value 20 is drawn with it.
			// The extra entry still fits a byte index, as there are at most 255 colours here.
			canvas.black = static_cast<uint8_t>(colors);
		} else {
			// The darkest colour of a full palette stands for the border.
			const auto luma = [](uint32_t c) {
				return ((c >> 16) & 255) * 3 + ((c >> 8) & 255) * 6 + (c & 255);
			};
			canvas.black = static_cast<uint8_t>(
			    std::min_element(canvas.palette.begin(), canvas.palette.end(),
			                     [&](uint32_t a, uint32_t b) { return luma(a) < luma(b); }) -
			    canvas.palette.begin());
		}
		// Filled with black first, so a screen with fewer pixels than its size says shows black
		// for the rest.
		source.assign(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh), canvas.black);
		const std::size_t n = std::min(source.size(), screen.pixels.size());
		for (std::size_t i = 0; i < n; ++i)
			source[i] = screen.pixels[i] < colors ? screen.pixels[i] : canvas.black;
	} else {
		ScreenImage image;
		TextRenderOptions options;
		options.cellWidth = p.cellWidth;
		options.blinkOn = blinkOn;
		// The cursor shares the text's phase, so one flag describes the whole frame.
		options.cursorOn = blinkOn;
		renderScreen(screen, image, options);
		sw = image.width;
		sh = image.height;
		for (const Rgb6 &c : egaColors())
			canvas.palette.push_back(rgbOf(c));
		canvas.black = 0;
		source.resize(image.pixels.size());
		uint8_t last = 0;
		// The rendered colours are turned back into palette indices. Neighbouring pixels mostly
		// repeat, so the last match is tried before a search; a colour not found gives 16, which
		// the mask turns into 0.
		for (std::size_t i = 0; i < image.pixels.size(); ++i) {
			const uint32_t c = image.pixels[i] & 0xFFFFFFu;
			if (canvas.palette[last] != c)
				last = static_cast<uint8_t>(
				           std::find(canvas.palette.begin(), canvas.palette.end(), c) -
				           canvas.palette.begin()) &
				       15;
			source[i] = last;
		}
	}

	canvas.width = plan.width;
	canvas.height = plan.height;
	// The canvas is reused between frames, so it is cleared whole, or a larger earlier shape would
	// remain in the border.
	canvas.pixels.assign(
	    static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.height), canvas.black);
	for (int y = 0; y < sh; ++y) {
		const uint8_t *in =
		    source.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sw);
		uint8_t *row =
		    canvas.pixels.data() +
		    static_cast<std::size_t>(p.y + y * p.sy) * static_cast<std::size_t>(plan.width) +
		    static_cast<std::size_t>(p.x);
		for (int x = 0; x < sw; ++x)
			std::fill_n(row + static_cast<std::ptrdiff_t>(x) * p.sx, p.sx, in[x]);
		for (int r = 1; r < p.sy; ++r)
			std::copy_n(row, static_cast<std::size_t>(sw) * static_cast<std::size_t>(p.sx),
			            row + static_cast<std::ptrdiff_t>(r) * plan.width);
	}
}

void FrameFinder::frame(const Screen &screen, const FramePoll &poll)
{
	// With a last line due at poll 500, poll 600 is still looked at and poll 601 ends the run. The
	// throw unwinds the waiting presentation, and `stopped_` makes finish() skip the final hold.
	if (poll.scriptOver && poll.number > poll.lastDue + SCRIPT_RUN_OUT_POLLS) {
		stopped_ = true;
		lastPoll_ = poll.number;
		throw ProgramEnded{0};
	}
	look(screen, poll.number);
}

void FrameFinder::finish(const Screen &screen)
{
	if (stopped_) {
		listener_.end(lastPoll_);
		return;
	}
	// The last screen, with its blink, for END_HOLD_POLLS more.
	const uint64_t first = lastPoll_ + 1;
	// After a last poll of 500 this looks at 501 to 600 and ends at 601. A run without any poll
	// still gets its first frame here, at poll 1.
	for (uint64_t p = first; p < first + END_HOLD_POLLS; ++p)
		look(screen, p);
	listener_.end(first + END_HOLD_POLLS);
}

void FrameFinder::look(const Screen &screen, uint64_t poll)
{
	lastPoll_ = poll;
	// `screen.beeps` is a running total, so the difference is what is new. It is reported before
	// the early return below, as a beep need not change the screen.
	if (screen.beeps != beeps_) {
		listener_.beeps(poll, screen.beeps - beeps_);
		beeps_ = screen.beeps;
	}
	// A screen with nothing blinking counts as always on, so the phase alone starts no frames for
	// it. The time comes from the poll number, so both runs find the same frames.
	const bool on =
	    !blink_.screenBlinks(screen) ||
	    blink_.onAt(BlinkClock::Clock::time_point{} + std::chrono::microseconds(pollTimeUs(poll)));
	// `started_` lets the first look through even when the screen still matches the initial
	// values.
	if (started_ && screen.changes == changes_ && on == blinkOn_)
		return;
	started_ = true;
	changes_ = screen.changes;
	blinkOn_ = on;
	listener_.newFrame(screen, on, poll);
}

} // namespace placard
