// The line cursor. It keeps no position of its own: it moves the stream's
// readPosition over the document in the block buffer. Lines are addressed
// by the CR that ends the line before them (position 0 for the first), and
// only CR stops the navigation: LF alone ends a line for assembleLine but
// not for nextLine and previousLine. The position equal to fillCount reads
// as END_OF_TEXT, and nothing at or past it is ever looked at.
#include "viewer/line_cursor.h"

#include "package/presentation.h"

namespace placard {

namespace {

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t TAB = 9;

uint8_t byteAt(const Presentation &p, uint16_t position)
{
	return position < p.stream.fillCount ? p.stream.blockBuffer[position] : END_OF_TEXT;
}

uint8_t current(const Presentation &p)
{
	return byteAt(p, p.stream.readPosition);
}

} // namespace

void skipLineBreak(Presentation &p)
{
	uint16_t &position = p.stream.readPosition;
	if (position == 0)
		return;
	if (current(p) == END_OF_TEXT)
		p.endOfText = true;
	if (p.endOfText)
		return;
	if (current(p) == LF)
		++position;
	if (current(p) == END_OF_TEXT) {
		p.endOfText = true;
		return;
	}
	if (current(p) == CR)
		++position;
	if (current(p) == END_OF_TEXT)
		p.endOfText = true;
}

void assembleLine(Presentation &p)
{
	uint16_t &position = p.stream.readPosition;
	p.lineBuffer.clear();
	if (p.endOfText)
		return;
	skipLineBreak(p);
	if (current(p) != END_OF_TEXT) {
		// The first byte is always taken, even a CR or LF (left out as a
		// control byte); the exit test looks only at the bytes after it.
		uint8_t b = 0;
		do {
			b = current(p);
			if (b == TAB) {
				for (int i = 0; i < TAB_SPACES; ++i)
					p.lineBuffer.append(' ');
			} else if (b > 31) {
				p.lineBuffer.append(b);
			}
			++position;
			b = current(p);
		} while (b != CR && b != LF && b != END_OF_TEXT);
	}
	if (current(p) == END_OF_TEXT)
		p.endOfText = true;
}

void nextLine(Presentation &p)
{
	uint16_t &position = p.stream.readPosition;
	if (p.endOfText)
		return;
	skipLineBreak(p);
	if (current(p) == END_OF_TEXT) {
		p.endOfText = true;
		return;
	}
	uint8_t b = 0;
	do {
		++position;
		b = current(p);
	} while (b != CR && b != END_OF_TEXT);
	if (b == END_OF_TEXT)
		p.endOfText = true;
}

void previousLine(Presentation &p)
{
	uint16_t &position = p.stream.readPosition;
	p.endOfText = false;
	// Positions 0, 1 and 2 stay as they are: the search goes back from 3.
	if (position < 3)
		return;
	if (current(p) == CR)
		--position;
	if (current(p) == LF)
		--position;
	while (position > 0 && current(p) != CR)
		--position;
}

} // namespace placard
