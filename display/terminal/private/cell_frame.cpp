// Cell frames and the painter that writes the differences between two.
// The terminal runs with automatic wrap off, so writing the last column
// (also of the last row) never scrolls.
#include "display/terminal/private/cell_frame.h"

#include "pc/cp437.h"

namespace placard::terminal {

void CellFrame::reset(int columns, int lines)
{
	cols = columns > 0 ? columns : 0;
	rows = lines > 0 ? lines : 0;
	cells.assign(static_cast<size_t>(cols * rows), TermCell{});
	cursorShown = false;
	cursorCol = 0;
	cursorRow = 0;
}

void CellFrame::putText(int col, int row, std::u32string_view text, uint32_t fg, uint32_t bg)
{
	if (row < 0 || row >= rows)
		return;
	for (size_t i = 0; i < text.size(); ++i) {
		const int c = col + static_cast<int>(i);
		if (c >= 0 && c < cols)
			at(c, row) = TermCell{text[i], fg, bg, false};
	}
}

void Painter::moveTo(int col, int row, std::string &out)
{
	if (col == col_ && row == row_)
		return;
	out += "\x1b[";
	out += std::to_string(row + 1);
	out += ';';
	out += std::to_string(col + 1);
	out += 'H';
	col_ = col;
	row_ = row;
}

void Painter::setAttributes(const TermCell &cell, std::string &out)
{
	if (cell.fg == fg_ && cell.bg == bg_ && cell.blink == blink_)
		return;
	out += "\x1b[";
	bool first = true;
	const auto separate = [&] {
		if (!first)
			out += ';';
		first = false;
	};
	if (cell.blink != blink_) {
		separate();
		out += cell.blink ? "5" : "25";
	}
	if (cell.fg != fg_) {
		separate();
		appendSgrColor(out, depth_, cell.fg, false);
	}
	if (cell.bg != bg_) {
		separate();
		appendSgrColor(out, depth_, cell.bg, true);
	}
	out += 'm';
	fg_ = cell.fg;
	bg_ = cell.bg;
	blink_ = cell.blink;
}

void Painter::paint(const CellFrame &next, std::string &out)
{
	if (!valid_ || shown_.cols != next.cols || shown_.rows != next.rows) {
		// Cleared in the default colours, the terminal shows a blank frame.
		out += "\x1b[0m\x1b[2J";
		fg_ = DEFAULT_COLOR;
		bg_ = DEFAULT_COLOR;
		blink_ = false;
		col_ = -1;
		row_ = -1;
		shown_.reset(next.cols, next.rows);
		valid_ = true;
	}
	bool drew = false;
	for (int row = 0; row < next.rows; ++row) {
		for (int col = 0; col < next.cols; ++col) {
			const TermCell &cell = next.at(col, row);
			if (cell == shown_.at(col, row))
				continue;
			if (!drew && cursorVisible_) {
				out += "\x1b[?25l";
				cursorVisible_ = false;
			}
			drew = true;
			moveTo(col, row, out);
			setAttributes(cell, out);
			appendUtf8(out, cell.ch);
			// At the right edge the terminal's position is left pending.
			// Some terminals draw the PC's symbols (smileys, suits, notes)
			// as wide emoji: after one, the next cell is placed afresh.
			col_ = col + 1 < next.cols && !(cell.ch >= 0x2600 && cell.ch < 0x2800) ? col + 1 : -1;
			shown_.at(col, row) = cell;
		}
	}
	const bool cursorMoved =
	    next.cursorCol != shown_.cursorCol || next.cursorRow != shown_.cursorRow;
	if (next.cursorShown) {
		if (drew || cursorMoved || !cursorVisible_)
			moveTo(next.cursorCol, next.cursorRow, out);
		if (!cursorVisible_) {
			out += "\x1b[?25h";
			cursorVisible_ = true;
		}
	} else if (cursorVisible_) {
		out += "\x1b[?25l";
		cursorVisible_ = false;
	}
	shown_.cursorShown = next.cursorShown;
	shown_.cursorCol = next.cursorCol;
	shown_.cursorRow = next.cursorRow;
}

} // namespace placard::terminal
