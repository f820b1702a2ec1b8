// What the terminal should show, cell by cell, and the painter that brings
// the terminal there by writing only the cells that changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/terminal/private/terminal_colors.h"

namespace placard::terminal {

struct TermCell {
	char32_t ch = U' ';
	uint32_t fg = DEFAULT_COLOR;
	uint32_t bg = DEFAULT_COLOR;
	bool blink = false;
	bool operator==(const TermCell &) const = default;
};

struct CellFrame {
	int cols = 0;
	int rows = 0;
	std::vector<TermCell> cells; // row by row
	bool cursorShown = false;
	int cursorCol = 0; // from 0
	int cursorRow = 0;

	// cols x rows blanks in the terminal's own colours, no cursor.
	void reset(int columns, int lines);
	TermCell &at(int col, int row) { return cells[static_cast<size_t>(row * cols + col)]; }
	const TermCell &at(int col, int row) const
	{
		return cells[static_cast<size_t>(row * cols + col)];
	}
	// Plain text from (col, row), clipped at the right edge.
	void putText(int col, int row, std::u32string_view text, uint32_t fg = DEFAULT_COLOR,
	             uint32_t bg = DEFAULT_COLOR);
};

class Painter {
public:
	explicit Painter(ColorDepth depth) : depth_(depth) {}

	// Appends to `out` the bytes that turn what the terminal shows into
	// `next`: only the changed cells, or all of them after invalidate() or
	// a change of size.
	void paint(const CellFrame &next, std::string &out);
	// The terminal's contents are unknown (start, resize, return from the
	// background): the next paint clears and draws everything.
	void invalidate()
	{
		valid_ = false;
		cursorVisible_ = true; // not known either: hidden again at the next paint
	}
	ColorDepth depth() const { return depth_; }

private:
	void moveTo(int col, int row, std::string &out);
	void setAttributes(const TermCell &cell, std::string &out);

	ColorDepth depth_ = ColorDepth::Ansi16;
	CellFrame shown_;
	bool valid_ = false;
	// What the terminal holds now; the position is -1 when not known.
	uint32_t fg_ = DEFAULT_COLOR;
	uint32_t bg_ = DEFAULT_COLOR;
	bool blink_ = false;
	int col_ = -1;
	int row_ = -1;
	bool cursorVisible_ = true;
};

} // namespace placard::terminal
