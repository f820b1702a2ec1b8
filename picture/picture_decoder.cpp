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
// kit is the software kit: the rows are drawn on a copy of its drawing
// state (SoftCanvas) held in this function's locals, whose setColor, point,
// moveTo and drawTo are inline, so that the compiler sees through them and
// keeps the colour, the cursor and the screen's size in registers; a
// picture then costs little more than the stores of its pixels. Any other
// kit gets the same loop through the GraphicsKit interface.
#include "picture/picture_decoder.h"

#include "package/presentation.h"
#include "platform/graphics_kit.h"
#include "platform/soft_kit.h"
#include "platform/text_console.h"

namespace placard {

namespace {

// The rows, from a stream just filled from its start.
template <class Kit>
void drawRows(Kit &kit, Presentation &p)
{
	PackageStream &stream = p.stream;
	// The stream's readPosition and fillCount, held as pointers into the
	// block buffer while the rows are drawn: locals that no pixel store can
	// alias stay in registers, and a pair costs two loads, one increment and
	// one comparison while the buffer holds more than the pair. A fill that
	// delivers nothing leaves next == end, so between pairs next == end
	// means the Package has no byte left.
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
		do {
			uint8_t colour = 0;
			uint8_t run = 0;
			if (next + 2 < end) {
				// Both bytes and one more are in the buffer: no refill is
				// due after either.
				colour = next[0];
				run = next[1];
				next += 2;
			} else {
				// At the end of a fill, byte by byte. A Package that ends
				// inside the rows: what is drawn stays, the pair that cannot
				// be completed draws nothing, and the stream yields
				// END_OF_TEXT from here on.
				if (next == end)
					goto truncated;
				colour = *next;
				if (++next == end && !refill()) {
					kit.setColor(colour);
					goto truncated;
				}
				// A byte is left: the colour's refill made sure of it.
				run = *next;
				if (++next == end)
					refill();
			}
			kit.setColor(colour);
			if (run == 1) {
				kit.point(x, y);
			} else {
				kit.moveTo(x, y);
				kit.drawTo(static_cast<int16_t>(x + run - 1), y);
			}
			x = static_cast<int16_t>(x + run);
		} while (x < lastX);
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

	if (auto *soft = dynamic_cast<SoftKit *>(&p.kit)) {
		// Nothing but this loop draws or looks at the screen until the
		// canvas is given back: reading the Package goes to the file alone.
		SoftCanvas canvas = soft->canvas();
		drawRows(canvas, p);
		soft->giveBack(canvas);
	} else {
		drawRows(p.kit, p);
	}
}

} // namespace placard
