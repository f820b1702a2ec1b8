// The picture decoder. The palette is read straight from the file into the
// block buffer and loaded from there; then the rows are drawn run by run as
// they are decoded, straight onto the visible screen, top row first.
//
// A row ends with the pair after which the runs reach pictureWidth - 1;
// the row's last pixel is then painted once more in the last pair's colour.
// The colour and run bytes are taken with the stream's read, advance and
// refill steps done in place: there are tens of thousands of runs, most of
// them one pixel long, and those are drawn with a single point.
#include "picture/picture_decoder.h"

#include "driver/presentation.h"
#include "platform/graphics_kit.h"
#include "platform/text_console.h"

namespace placard {

void drawPicture(Presentation &p)
{
	GraphicsKit &kit = p.kit;
	PackageStream &stream = p.stream;

	if (packageHasPalette(p.paletteCount, kit.getMode())) {
		const int entries = p.paletteCount + 1;
		stream.readDirectBlock(p.console, static_cast<uint32_t>(entries * 3));
		kit.setPalette(0, entries, stream.blockBuffer.data());
	}

	stream.readPosition = 0;
	stream.fillCount = stream.fillBlock(p.console);

	const uint8_t *buffer = stream.blockBuffer.data();
	uint16_t position = 0;
	uint16_t count = stream.fillCount;
	const int16_t width = p.pictureWidth;
	const auto lastX = static_cast<int16_t>(width - 1);

	for (int16_t y = 0; y < p.pictureHeight; ++y) {
		int16_t x = 0;
		kit.moveTo(0, y);
		do {
			// A Package that ends inside the rows: what is drawn stays, the
			// pair that cannot be completed draws nothing, and the stream
			// yields END_OF_TEXT from here on.
			if (position >= count)
				goto truncated;
			const uint8_t colour = buffer[position];
			if (++position == count) {
				count = stream.fillBlock(p.console);
				position = 0;
			}
			kit.setColor(colour);
			if (position >= count)
				goto truncated;
			const uint8_t run = buffer[position];
			if (++position == count) {
				count = stream.fillBlock(p.console);
				position = 0;
			}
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
	stream.readPosition = position;
	stream.fillCount = count;
	return;

truncated:
	stream.readPosition = position;
	stream.fillCount = count;
	stream.pastEnd = true;
}

} // namespace placard
