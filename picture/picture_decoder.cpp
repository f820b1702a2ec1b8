// The picture decoder. The palette is read straight from the file into the
// block buffer and loaded from there; then the rows are drawn run by run as
// they are decoded, straight onto the visible screen, top row first.
//
// A row ends with the pair after which the runs reach pictureWidth - 1;
// the row's last pixel is then painted once more in the last pair's colour.
// The colour and run bytes are taken with the stream's read, advance and
// refill steps done in place: there are tens of thousands of runs, most of
// them one pixel long, and those are drawn with a single point. The kit
// calls themselves (two for a run of one, three for a longer run) are then
// most of what a picture costs, so the loop around them keeps its state in
// locals and makes one end test per pair.
//
// The loop is written once over the kit's type. On the player's path the
// kit lends its canvas (the software kit does): the rows are drawn on a copy of its drawing
// state (SoftCanvas) held in this function's locals, and the pairs of each
// row, while the buffer holds them, on a view of that row (SoftCanvasRow)
// in a loop of its own. Their setColor, point, moveTo and drawTo are
// inline, so that the compiler sees through them and keeps the colour, the
// row's address and its width in registers; a picture then costs little
// more than the stores of its pixels. Any other kit gets the same loop
// through the GraphicsKit interface.
#include "picture/picture_decoder.h"

#include <algorithm>
#include <cstddef>

#include "package/presentation.h"
#include "platform/graphics_kit.h"
#include "platform/soft_canvas.h"
#include "platform/text_console.h"

namespace placard {

namespace {

// One pair's calls: its colour, then a point for a run of 1, a line from
// the cursor for a longer one.
template <class Kit>
inline void drawPair(Kit &kit, uint8_t colour, uint8_t run, int16_t x, int16_t y)
{
	kit.setColor(colour);
	if (run == 1) [[likely]] {
		kit.point(x, y);
	} else {
		kit.moveTo(x, y);
		kit.drawTo(static_cast<int16_t>(x + run - 1), y);
	}
}

// Where drawBufferedRows stopped: after the last pair it drew, at column
// x of row y (y equals the picture's height once every row is drawn).
struct RowsEnd {
	const uint8_t *next;
	int16_t x;
	int16_t y;
};

// The end of row y: its last pixel once more, in the last pair's colour;
// then the start of the next row.
template <class Kit>
inline void endRow(Kit &kit, int16_t &x, int16_t &y, int16_t height, int16_t lastX)
{
	kit.point(lastX, y);
	++y;
	x = 0;
	if (y < height)
		kit.moveTo(0, y);
}

// The rows from row y, column x on, with `next` at a pair, as long as the
// buffer holds a pair and one more byte before `safeEnd` (no refill is due
// after either byte) and rows are left.
template <class Kit>
inline RowsEnd drawBufferedRows(Kit &kit, const uint8_t *next, const uint8_t *safeEnd, int16_t x,
                                int16_t y, int16_t height, int16_t lastX)
{
	while (y < height && next < safeEnd) {
		const uint8_t colour = next[0];
		const uint8_t run = next[1];
		next += 2;
		drawPair(kit, colour, run, x, y);
		x = static_cast<int16_t>(x + run);
		if (x >= lastX)
			endRow(kit, x, y, height, lastX);
	}
	return {next, x, y};
}

// The widest picture whose rows keep x below 32768 until they end: x stays
// under the last column before each pair, and a run adds at most 255.
constexpr int WIDEST_PLAIN_LAST_X = INT16_MAX - 255;

// On the software kit's canvas the rows are drawn by a function of its
// own whose loops keep just what they need in registers (the canvas is a
// copy in the decoder's locals, which no pixel store can alias), with the
// kit's calls written out: the same pixels, colour and cursor as they
// leave. In every picture narrower than WIDEST_PLAIN_LAST_X, x is a plain
// int: no 16-bit wrap can happen before a row ends. And the loop does not
// test the end of the buffer at each pair: while at least as many pairs
// remain as the row has columns left to reach, a pair whose run is 1 or
// more cannot run out of them, so only a run of 0 tests again. With 256
// colours the colour needs no mask (MASKED false). A pair of a run of 1
// then costs two loads, a bounds test, a store and the end-of-row test,
// and a long run its clipping and its stores.
template <bool MASKED>
[[gnu::noinline]] RowsEnd drawCanvasRows(SoftCanvas &canvas, const uint8_t *next,
                                         const uint8_t *safeEnd, int16_t startX, int16_t startY,
                                         int16_t height, int16_t lastX)
{
	if (startX < 0 || lastX > WIDEST_PLAIN_LAST_X)
		return drawBufferedRows(canvas, next, safeEnd, startX, startY, height, lastX);
	const int last = lastX;
	const int mask = canvas.colorMask;
	const auto screenHeight = static_cast<int>(canvas.height);
	uint8_t colour = canvas.color;
	int cursorX = canvas.cursorX;
	int cursorY = canvas.cursorY;
	int x = startX;
	int y = startY;
	// Whole pairs before safeEnd (one fewer than there are, where an odd
	// byte is left).
	const auto pairsLeft = [&] { return (safeEnd - next) / 2; };

	while (y < height) {
		// Row y: rows off the screen are read and draw nothing.
		const bool onScreen = y < screenHeight; // y is never negative
		uint8_t *const row =
		    onScreen ? canvas.pixels + static_cast<std::size_t>(y) * canvas.width : nullptr;
		const int width = onScreen ? static_cast<int>(canvas.width) : 0;
		// One pair: setColor, then point or moveTo and drawTo, as
		// drawPair makes them. Returns its run.
		const auto pair = [&] {
			const uint8_t c = MASKED ? static_cast<uint8_t>(next[0] & mask) : next[0];
			const int run = next[1];
			next += 2;
			colour = c;
			if (run == 1) [[likely]] {
				if (x < width)
					row[x] = c;
			} else if (run != 0) {
				// x is never negative here: only the end needs clipping.
				const int to = x + run - 1;
				const int x1 = std::min(to, width - 1);
				if (x <= x1)
					kit_detail::storeRun(row + x, c, static_cast<std::size_t>(x1 - x + 1));
				cursorX = to;
				cursorY = y;
			} else {
				// A run of 0 paints x - 1 and x.
				const int x0 = std::max(x - 1, 0);
				const int x1 = std::min(x, width - 1);
				if (x0 <= x1)
					kit_detail::storeRun(row + x0, c, static_cast<std::size_t>(x1 - x0 + 1));
				cursorX = x - 1;
				cursorY = y;
			}
			x += run;
			return run;
		};
		bool rowDone = false;
		while (!rowDone && next < safeEnd) {
			if (pairsLeft() < last - x) {
				pair();
				rowDone = x >= last;
				continue;
			}
			// The buffer holds enough pairs for the rest of the row.
			for (;;) {
				const int run = pair();
				if (x >= last) {
					rowDone = true;
					break;
				}
				if (run == 0 && pairsLeft() < last - x)
					break;
			}
		}
		if (!rowDone)
			break;
		// point(lastX, y), then moveTo(0, y + 1).
		if (static_cast<unsigned>(last) < static_cast<unsigned>(width))
			row[last] = colour;
		++y;
		x = 0;
		if (y < height) {
			cursorX = 0;
			cursorY = y;
		}
	}
	canvas.color = colour;
	canvas.cursorX = static_cast<int16_t>(cursorX);
	canvas.cursorY = static_cast<int16_t>(cursorY);
	return {next, static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

inline RowsEnd drawBufferedRows(SoftCanvas &canvas, const uint8_t *next, const uint8_t *safeEnd,
                                int16_t x, int16_t y, int16_t height, int16_t lastX)
{
	if (canvas.colorMask == 0xFF)
		return drawCanvasRows<false>(canvas, next, safeEnd, x, y, height, lastX);
	return drawCanvasRows<true>(canvas, next, safeEnd, x, y, height, lastX);
}

// The rows, from a stream just filled from its start.
template <class Kit>
void drawRows(Kit &kit, Presentation &p)
{
	PackageStream &stream = p.stream;
	// The stream's readPosition and fillCount, held as pointers into the
	// block buffer while the rows are drawn. A fill that delivers nothing
	// leaves next == end, so between pairs next == end means the Package
	// has no byte left.
	uint8_t *const buffer = stream.blockBuffer.data();
	const uint8_t *next = buffer;
	const uint8_t *end = buffer + stream.fillCount;
	const auto refill = [&] {
		next = buffer;
		end = buffer + stream.fillBlock();
		return next != end;
	};
	const int16_t height = p.pictureHeight;
	const auto lastX = static_cast<int16_t>(p.pictureWidth - 1);

	int16_t x = 0;
	int16_t y = 0;
	if (y < height)
		kit.moveTo(0, y);
	while (y < height) {
		// A pair and one more byte before the end of the buffer.
		const uint8_t *const safeEnd = end - std::min<std::ptrdiff_t>(end - buffer, 2);
		const RowsEnd rows = drawBufferedRows(kit, next, safeEnd, x, y, height, lastX);
		next = rows.next;
		x = rows.x;
		y = rows.y;
		if (y >= height)
			break;
		// At the end of a fill, byte by byte. A Package that ends inside
		// the rows: what is drawn stays, the pair that cannot be completed
		// draws nothing, and the stream yields END_OF_TEXT from here on.
		if (next == end)
			goto truncated;
		const uint8_t colour = *next;
		if (++next == end && !refill()) {
			kit.setColor(colour);
			goto truncated;
		}
		// A byte is left: the colour's refill made sure of it.
		const uint8_t run = *next;
		if (++next == end)
			refill();
		drawPair(kit, colour, run, x, y);
		x = static_cast<int16_t>(x + run);
		if (x >= lastX)
			endRow(kit, x, y, height, lastX);
	}
	stream.readPosition = static_cast<uint16_t>(next - buffer);
	stream.fillCount = static_cast<uint16_t>(end - buffer);
	return;

truncated:
	// Only a fill that delivered nothing leads here: the buffer is empty.
	stream.readPosition = 0;
	stream.fillCount = 0;
	stream.pastEnd = true;
}

} // namespace

void drawPicture(Presentation &p)
{
	PackageStream &stream = p.stream;
	if (packageHasPalette(p.paletteCount, p.kit.getMode())) {
		const int entries = p.paletteCount + 1;
		stream.readDirectBlock(static_cast<uint32_t>(entries * 3));
		p.kit.setPalette(0, entries, stream.blockBuffer.data());
	}

	stream.readPosition = 0;
	stream.fillCount = stream.fillBlock();

#if __STDC_HOSTED__
	if (SoftCanvas canvas; p.kit.lendCanvas(canvas)) {
		// Nothing but this loop draws or looks at the screen until the
		// canvas is given back: reading the Package goes to the file alone.
		drawRows(canvas, p);
		p.kit.giveBackCanvas(canvas);
		return;
	}
#endif
	// A freestanding build (the DOS player) has no software kit to lend a
	// canvas, and leaves the canvas's loops out.
	drawRows(p.kit, p);
}

} // namespace placard
