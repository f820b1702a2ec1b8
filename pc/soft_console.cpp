// The text console on the 80 x 25 cells: window, attribute, the output
// rules of BEL, BS, CR and LF with wrapping and scrolling, the keyboard
// queue, the file service and the two ways out (endProgram, Ctrl-Break).
#include "pc/private/soft_console.h"

#include <utility>

#include "pc/display.h"

namespace placard {

// Keeps a text console on the shared PcState: the write calls pass bytes to put, which fills the
// cell at the cursor with the current attribute, moves the cursor inside the window and steps
// screen.changes. Window and cursor are stored as screen positions counted from 1, while gotoXY
// takes positions relative to the window. A pending Ctrl-Break is acted on when a write call
// starts or while readKey waits. It leaves by throwing ProgramEnded, as endProgram does, so code
// in between must let that exception through.
SoftConsole::SoftConsole(PcState &pc, GraphicsKit &kit, ProgramImage image)
    : pc_(pc), kit_(kit), files_(std::move(image))
{
}

// A rectangle that is reversed or leaves the screen is ignored whole, keeping the old window and
// cursor. The cells are not cleared.
void SoftConsole::setTextWindow(int x1, int y1, int x2, int y2)
{
	if (x1 < 1 || x1 > x2 || x2 > TEXT_COLUMNS || y1 < 1 || y1 > y2 || y2 > TEXT_ROWS)
		return;
	pc_.window = TextWindow{x1, y1, x2, y2};
	pc_.screen.cursorCol = x1;
	pc_.screen.cursorRow = y1;
	++pc_.screen.changes;
}

// Blanks only the window's columns, with spaces in the current attribute, so the current
// background shows. Stepping screen.changes is left to the callers.
void SoftConsole::blankRow(int row)
{
	for (int col = pc_.window.left; col <= pc_.window.right; ++col)
		pc_.screen.cell(col, row) = TextCell{32, attribute_};
}

void SoftConsole::clearWindow()
{
	for (int row = pc_.window.top; row <= pc_.window.bottom; ++row)
		blankRow(row);
	pc_.screen.cursorCol = pc_.window.left;
	pc_.screen.cursorRow = pc_.window.top;
	++pc_.screen.changes;
}

// The mask 0x8F keeps the foreground and bit 7, the blink bit: attribute 0x07 with colour 1
// becomes 0x17.
void SoftConsole::setTextBackground(int c)
{
	attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((c & 7) << 4));
}

// Colours from 16 up also set the blink bit, lower ones clear it: on 0x17, colour 14 gives 0x1E
// and 30 gives 0x9E.
void SoftConsole::setTextColor(int c)
{
	const int background = attribute_ & 0x70;
	if (c < 16)
		attribute_ = static_cast<uint8_t>(background | (c & 15));
	else
		attribute_ = static_cast<uint8_t>(0x80 | background | (c & 15));
}

void SoftConsole::gotoXY(int x, int y)
{
	const TextWindow &w = pc_.window;
	if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1)
		return;
	pc_.screen.cursorCol = w.left + x - 1;
	pc_.screen.cursorRow = w.top + y - 1;
	++pc_.screen.changes;
}

void SoftConsole::lineFeed()
{
	Screen &s = pc_.screen;
	const TextWindow &w = pc_.window;
	if (s.cursorRow < w.bottom) {
		++s.cursorRow;
		return;
	}
	const int width = w.right - w.left + 1;
	// Runs from the top down so that each row is copied before it is overwritten; the other way
	// would repeat the bottom row. A window of one row skips this and is just blanked.
	for (int row = w.top; row < w.bottom; ++row)
		for (int i = 0; i < width; ++i)
			s.cell(w.left + i, row) = s.cell(w.left + i, row + 1);
	blankRow(w.bottom);
}

void SoftConsole::put(uint8_t ch)
{
	Screen &s = pc_.screen;
	const TextWindow &w = pc_.window;
	switch (ch) {
	case 7:
		++s.beeps;
		pc_.display.beep();
		break;
	case 8:
		// Backspace only moves the cursor: it erases nothing and stops at the window's left edge.
		if (s.cursorCol > w.left)
			--s.cursorCol;
		break;
	case 13:
		s.cursorCol = w.left;
		break;
	case 10:
		lineFeed();
		break;
	default:
		s.cell(s.cursorCol, s.cursorRow) = TextCell{ch, attribute_};
		// Wraps as soon as the last column is filled, so writeLine with text exactly as wide as
		// the window leaves an empty row after it.
		if (s.cursorCol < w.right) {
			++s.cursorCol;
		} else {
			s.cursorCol = w.left;
			lineFeed();
		}
		break;
	}
	++s.changes;
}

void SoftConsole::breakIfPending()
{
	if (pc_.ctrlBreakPending)
		actOnCtrlBreak();
}

void SoftConsole::writeChar(uint8_t ch)
{
	breakIfPending();
	put(ch);
}

void SoftConsole::writeString(std::string_view s)
{
	breakIfPending();
	for (const char c : s)
		put(static_cast<uint8_t>(c));
}

void SoftConsole::writeLine(std::string_view s)
{
	breakIfPending();
	for (const char c : s)
		put(static_cast<uint8_t>(c));
	put(13);
	put(10);
}

uint8_t SoftConsole::textAttribute()
{
	return attribute_;
}

void SoftConsole::setCursorType(uint8_t start, uint8_t end)
{
	pc_.screen.cursorStart = start;
	pc_.screen.cursorEnd = end;
	++pc_.screen.changes;
}

// A pending break counts as a key, so a caller that waits here goes on to readKey, which then acts
// on it.
bool SoftConsole::keyPressed()
{
	pc_.poll();
	return !pc_.keys.empty() || pc_.ctrlBreakPending;
}

uint8_t SoftConsole::readKey()
{
	pc_.poll();
	for (;;) {
		// Checked before the queue, so a break wins over keys typed ahead of it.
		breakIfPending();
		if (!pc_.keys.empty()) {
			const uint8_t code = pc_.keys.front();
			pc_.keys.pop_front();
			pc_.keyTaken();
			return code;
		}
		pc_.poll();
	}
}

void SoftConsole::actOnCtrlBreak()
{
	pc_.ctrlBreakPending = false;
	pc_.keys.clear();
	// Uses put, not writeString, and only in text mode, where the cells are what is shown.
	if (pc_.screen.kind == ScreenKind::Text)
		for (const uint8_t c : {uint8_t('^'), uint8_t('C'), uint8_t(13), uint8_t(10)})
			put(c);
	kit_.mouseFinish();
	throw ProgramEnded{255};
}

// Unlike a break, this leaves the queued keys, the screen and the mouse as they are.
void SoftConsole::endProgram(int code)
{
	throw ProgramEnded{code};
}

std::string_view SoftConsole::programPath()
{
	// Kept in a member because the returned view needs text that outlives the call; the next call
	// replaces it.
	programPath_ = files_.programPath();
	return programPath_;
}

void SoftConsole::openFile(std::string_view path)
{
	files_.openFile(std::string(path));
}

void SoftConsole::seekFile(uint32_t offset)
{
	files_.seekFile(offset);
}

uint32_t SoftConsole::blockRead(uint8_t *buffer, uint32_t n)
{
	return files_.blockRead(buffer, n);
}

uint32_t SoftConsole::filePosition()
{
	return files_.filePosition();
}

void SoftConsole::closeFile()
{
	files_.closeFile();
}

} // namespace placard
