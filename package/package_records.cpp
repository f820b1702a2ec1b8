// Decoding and encoding the Package's records, 16-bit values high byte first.
#include "package/package_records.h"

#include "platform/signed_word.h"
#include "platform/video_modes.h"

namespace placard {

namespace {

// Builds the value from single bytes, so neither the host's byte order nor an odd offset matters.
// Bytes 0xFF, 0xFE give 65534, which as a signed word is -2.
int16_t wordAt(const uint8_t *b)
{
	return s16(b[0] * 256 + b[1]);
}

void putWord(uint8_t *b, int16_t value)
{
	// Going through unsigned makes the shift bring in zeros: -2 becomes 0xFFFE, stored as 0xFF,
	// 0xFE, which wordAt reads back as -2.
	const auto v = static_cast<uint16_t>(value);
	b[0] = static_cast<uint8_t>(v >> 8);
	b[1] = static_cast<uint8_t>(v & 0xFF);
}

} // namespace

PictureHeader decodePictureHeader(const PictureHeaderBytes &b)
{
	PictureHeader h;
	h.modeCode = b[0];
	// Sizes are taken as they stand, with no range check: a high byte of 0x80 or more gives a
	// negative width or height.
	h.pictureWidth = wordAt(&b[1]);
	h.pictureHeight = wordAt(&b[3]);
	h.paletteCount = b[5];
	return h;
}

PictureHeaderBytes encodePictureHeader(const PictureHeader &h)
{
	PictureHeaderBytes b{};
	b[0] = h.modeCode;
	putWord(&b[1], h.pictureWidth);
	putWord(&b[3], h.pictureHeight);
	b[5] = h.paletteCount;
	return b;
}

TextWindowSpec decodeTextWindowSpec(const TextWindowSpecBytes &b)
{
	TextWindowSpec w;
	w.framed = b[0] == 1;
	w.helpPlacement = b[1];
	w.left = wordAt(&b[2]);
	w.top = wordAt(&b[4]);
	w.right = wordAt(&b[6]);
	w.bottom = wordAt(&b[8]);
	w.windowColor = b[10];
	w.textColor = b[11];
	w.helpBandColor = b[12];
	w.helpTextColor = b[13];
	w.frameColor = b[14];
	w.shadowColor = b[15];
	return w;
}

TextWindowSpecBytes encodeTextWindowSpec(const TextWindowSpec &w)
{
	TextWindowSpecBytes b{};
	// Decoding a first byte of 7 and encoding again gives 0, so that byte may change on a round
	// trip.
	b[0] = w.framed ? 1 : 0;
	b[1] = w.helpPlacement;
	putWord(&b[2], w.left);
	putWord(&b[4], w.top);
	putWord(&b[6], w.right);
	putWord(&b[8], w.bottom);
	b[10] = w.windowColor;
	b[11] = w.textColor;
	b[12] = w.helpBandColor;
	b[13] = w.helpTextColor;
	b[14] = w.frameColor;
	b[15] = w.shadowColor;
	return b;
}

uint8_t lineHeightForMode(int mode)
{
	const KitMode *m = findKitMode(mode);
	// Modes without a text window of their own take 16, so that no pitch
	// is ever zero.
	if (m == nullptr)
		return 16;
	// 8-pixel cells get two blank rows above each line.
	return static_cast<uint8_t>(m->cellHeight == 8 ? 10 : m->cellHeight);
}

// lineHeight must not be zero, since it divides here.
int16_t visibleLines(const TextWindowSpec &w, int lineHeight)
{
	const int16_t height = s16(w.bottom - w.top);
	// The frame costs 16 pixels and one line: top 100, bottom 300 and pitch 16 give 184 / 16 - 1 =
	// 10 lines, against 12 unframed.
	if (w.framed)
		return s16(s16(height - 16) / lineHeight - 1);
	return s16(height / lineHeight);
}

} // namespace placard
