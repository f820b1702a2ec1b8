// What the emulated PC adapter shows: the pixels of a graphics mode or the
// cells of the text screen, the colours they stand for, the cursor and the
// beep count. The kit and the console write it; display back ends only read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace placard {

struct Rgb6 {
	uint8_t r = 0; // 0 to 63, as a VGA DAC level
	uint8_t g = 0;
	uint8_t b = 0;
	bool operator==(const Rgb6 &) const = default;
};

enum class ScreenKind { Text, Graphics };

constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;

struct TextCell {
	uint8_t ch = 32;
	uint8_t attr = 0x07;
	bool operator==(const TextCell &) const = default;
};

struct Screen {
	ScreenKind kind = ScreenKind::Text;
	int mode = 3;
	// Graphics: pixels; text: 80 x 25 cells.
	int width = TEXT_COLUMNS;
	int height = TEXT_ROWS;
	int colorCount = 16;
	int cellHeight = 16; // text cell height of the mode, in pixels

	// Graphics: width x height pixel values, row by row from the top left.
	std::vector<uint8_t> pixels;
	// The colour each pixel value shows (text mode: each attribute colour).
	// Values at or above colorCount show black.
	std::array<Rgb6, 256> palette{};

	// Text mode.
	std::array<TextCell, TEXT_COLUMNS * TEXT_ROWS> cells{};
	int cursorCol = 1; // screen position from (1, 1)
	int cursorRow = 1;
	uint8_t cursorStart = 0x06; // BIOS cursor type; bit 5 of start hides it
	uint8_t cursorEnd = 0x07;
	bool cursorVisible() const { return (cursorStart & 0x20) == 0; }

	uint32_t beeps = 0;   // BEL bytes sounded since the start
	uint64_t changes = 0; // bumped by every change, so a back end can tell
	                      // whether there is anything new to show

	TextCell &cell(int col, int row) { return cells[(row - 1) * TEXT_COLUMNS + (col - 1)]; }
	const TextCell &cell(int col, int row) const
	{
		return cells[(row - 1) * TEXT_COLUMNS + (col - 1)];
	}
};

} // namespace placard
