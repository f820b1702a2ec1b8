// The text console on the 80 x 25 cells: window, attribute and output by
// the console's rules (platform/console_rules.h) into the screen's cells,
// the keyboard queue, the file service and the two ways out (endProgram,
// Ctrl-Break).
#include "pc/private/soft_console.h"

#include <utility>

#include "display/display.h"
#include "platform/console_rules.h"

namespace placard {

// Each write call checks once for a pending break, then put hands every byte to console::putByte,
// which moves the cursor held in pc_.screen and calls back into Cells to store, scroll or beep.
// Window, cursor, key queue and break flag are shared through PcState; attribute_ belongs to the
// console. Changes to cells or cursor step screen.changes. A break and endProgram both leave by
// throwing ProgramEnded.
SoftConsole::SoftConsole(PcState &pc, GraphicsKit &kit, ProgramImage image)
    : pc_(pc), kit_(kit), files_(std::move(image))
{
}

static_assert(CONSOLE_COLUMNS == TEXT_COLUMNS && CONSOLE_ROWS == TEXT_ROWS);

struct SoftConsole::Cells {
	SoftConsole &owner;

	void beep()
	{
		++owner.pc_.screen.beeps;
		owner.pc_.display.beep();
	}
	void show(int column, int row, uint8_t ch)
	{
		owner.pc_.screen.cell(column, row) = TextCell{ch, owner.attribute_};
	}
	void scrollUp(const TextWindow &w)
	{
		Screen &s = owner.pc_.screen;
		const int width = w.right - w.left + 1;
		// Top row first, so each row is read before it is overwritten. A window one row high skips
		// the loop and is only blanked.
		for (int row = w.top; row < w.bottom; ++row)
			for (int i = 0; i < width; ++i)
				s.cell(w.left + i, row) = s.cell(w.left + i, row + 1);
		owner.blankRow(w.bottom);
	}
};

void SoftConsole::setTextWindow(int x1, int y1, int x2, int y2)
{
	if (!console::isWindow(x1, y1, x2, y2))
		return;
	pc_.window = TextWindow{x1, y1, x2, y2};
	// The cursor must lie inside the window, because putByte compares it with the window's right
	// and bottom edges to wrap and scroll.
	pc_.screen.cursorCol = x1;
	pc_.screen.cursorRow = y1;
	++pc_.screen.changes;
}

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

void SoftConsole::setTextBackground(int c)
{
	attribute_ = console::withBackground(attribute_, c);
}

void SoftConsole::setTextColor(int c)
{
	// Replaces the blink bit too: 0x17 with c = 20 becomes 0x94.
	attribute_ = console::withColor(attribute_, c);
}

void SoftConsole::gotoXY(int x, int y)
{
	if (!console::windowCell(pc_.window, x, y, pc_.screen.cursorCol, pc_.screen.cursorRow))
		return;
	++pc_.screen.changes;
}

void SoftConsole::put(uint8_t ch)
{
	Cells cells{*this};
	console::putByte(cells, pc_.window, pc_.screen.cursorCol, pc_.screen.cursorRow, ch);
	++pc_.screen.changes;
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
	// Text that just fills the row has already wrapped, so this pair then leaves an empty line
	// below it.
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

bool SoftConsole::keyPressed()
{
	pc_.poll();
	// A pending break counts as a key, so a caller that waits here goes on to readKey, which acts
	// on it.
	return !pc_.keys.empty() || pc_.ctrlBreakPending;
}

uint8_t SoftConsole::readKey()
{
	pc_.poll();
	for (;;) {
		// Tested before the queue, so a break wins over keys typed earlier.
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
	// Uses put, not writeChar; in graphics mode nothing is echoed.
	if (pc_.screen.kind == ScreenKind::Text)
		for (const uint8_t c : {uint8_t('^'), uint8_t('C'), uint8_t(13), uint8_t(10)})
			put(c);
	kit_.mouseFinish();
	throw ProgramEnded{255};
}

void SoftConsole::endProgram(int code)
{
	throw ProgramEnded{code};
}

std::string_view SoftConsole::programPath()
{
	// Kept in a member because the returned view needs storage that outlives this call; the next
	// call overwrites it.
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
