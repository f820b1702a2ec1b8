// The rules of the text console's screen, written once for every
// TextConsole (the emulated PC's in pc/, DOS's in dos/): the window and the
// cursor within it, the attribute's colours, and how output bytes move the
// cursor (BEL, BS, CR, LF, the wrap after the rightmost column and the
// scroll at the bottom). Each console only stores the cells its own way.
#pragma once

#include <cstdint>

namespace placard {

inline constexpr int CONSOLE_COLUMNS = 80;
inline constexpr int CONSOLE_ROWS = 25;

// The console's window on the text screen, in cells from (1, 1), inclusive.
struct TextWindow {
	int left = 1;
	int top = 1;
	int right = CONSOLE_COLUMNS;
	int bottom = CONSOLE_ROWS;
};

namespace console {

// Whether setTextWindow(x1, y1, x2, y2) names a window of the screen; any
// other is ignored.
constexpr bool isWindow(int x1, int y1, int x2, int y2)
{
	return x1 >= 1 && x1 <= x2 && x2 <= CONSOLE_COLUMNS && y1 >= 1 && y1 <= y2 &&
	       y2 <= CONSOLE_ROWS;
}

// gotoXY(x, y): the screen cell of window position (x, y) into `column`
// and `row`; false, and nothing changed, outside the window.
constexpr bool windowCell(const TextWindow &w, int x, int y, int &column, int &row)
{
	if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1)
		return false;
	column = w.left + x - 1;
	row = w.top + y - 1;
	return true;
}

// setTextBackground(c): the background is c & 7.
constexpr uint8_t withBackground(uint8_t attribute, int c)
{
	return static_cast<uint8_t>((attribute & 0x8F) | ((c & 7) << 4));
}

// setTextColor(c): below 16 the foreground c without blink; else the
// foreground c & 15, blinking.
constexpr uint8_t withColor(uint8_t attribute, int c)
{
	const int background = attribute & 0x70;
	return static_cast<uint8_t>(c < 16 ? background | (c & 15) : 0x80 | background | (c & 15));
}

// Writes one output byte at the cursor (`column`, `row`, screen cells) in
// window `w`. `cells` stores the screen:
//   cells.beep()                    sounds BEL;
//   cells.show(column, row, ch)     puts glyph ch in the text attribute;
//   cells.scrollUp(w)               moves the window's rows up one, the
//                                   bottom row blank in the text attribute.
template <typename Cells>
void lineFeed(Cells &cells, const TextWindow &w, int &row)
{
	if (row < w.bottom)
		++row;
	else
		cells.scrollUp(w);
}

template <typename Cells>
void putByte(Cells &cells, const TextWindow &w, int &column, int &row, uint8_t ch)
{
	switch (ch) {
	case 7:
		cells.beep();
		break;
	case 8:
		if (column > w.left)
			--column;
		break;
	case 13:
		column = w.left;
		break;
	case 10:
		lineFeed(cells, w, row);
		break;
	default:
		cells.show(column, row, ch);
		if (column < w.right) {
			++column;
		} else {
			column = w.left;
			lineFeed(cells, w, row);
		}
		break;
	}
}

} // namespace console

} // namespace placard
