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

// Where drawPairs stopped: after the last pair it drew, and whether that
// ended the row.
struct PairsEnd {
	const uint8_t *next;
	int16_t x;
	bool rowDone;
};

// The pairs of row y from `next` on, x being where the next one starts, as
// long as the buffer holds a pair and one more byte before `safeEnd` (no
// refill is due after either byte) and the row goes on.
template <class Kit>
inline PairsEnd drawPairs(Kit &kit, const uint8_t *next, const uint8_t *safeEnd, int16_t x,
                          int16_t y, int16_t lastX)
{
	while (next < safeEnd) {
		const uint8_t colour = next[0];
		const uint8_t run = next[1];
		next += 2;
		drawPair(kit, colour, run, x, y);
		x = static_cast<int16_t>(x + run);
		if (x >= lastX)
			return {next, x, true};
	}
	return {next, x, false};
}

// On the software kit's canvas the pairs are drawn on a view of the row,
// in a function of its own: its loop keeps just what it needs in
// registers (the view is a local, which no pixel store can alias), and a
// pair of a run of 1 costs two loads, a bounds test and a store.
[[gnu::noinline]] PairsEnd drawPairs(SoftCanvas &canvas, const uint8_t *next,
                                     const uint8_t *safeEnd, int16_t x, int16_t y, int16_t lastX)
{
	SoftCanvasRow row(canvas, y);
	const PairsEnd end = drawPairs(row, next, safeEnd, x, y, lastX);
	row.giveBack();
	return end;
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

	for (int16_t y = 0; y < height; ++y) {
		int16_t x = 0;
		kit.moveTo(0, y);
		for (;;) {
			// A pair and one more byte before the end of the buffer.
			const uint8_t *const safeEnd = end - std::min<std::ptrdiff_t>(end - buffer, 2);
			const PairsEnd pairs = drawPairs(kit, next, safeEnd, x, y, lastX);
			next = pairs.next;
			x = pairs.x;
			if (pairs.rowDone)
				break;
			// At the end of a fill, byte by byte. A Package that ends inside
			// the rows: what is drawn stays, the pair that cannot be
			// completed draws nothing, and the stream yields END_OF_TEXT
			// from here on.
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
				break;
		}
		kit.point(lastX, y);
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

	if (SoftCanvas canvas; p.kit.lendCanvas(canvas)) {
		// Nothing but this loop draws or looks at the screen until the
		// canvas is given back: reading the Package goes to the file alone.
		drawRows(canvas, p);
		p.kit.giveBackCanvas(canvas);
	} else {
		drawRows(p.kit, p);
	}
}

} // namespace placard
