// The emulated screen as RGB pixels: graphics through the palette, text
// from the 8 x 16 glyphs with blinking, the ninth column and the cursor.
#include "display/screen_image.h"

#include <algorithm>
#include <array>

#include "pc/font.h"
#include "pc/palettes.h"

namespace placard {

namespace {

// Sizes the buffer before mapGraphics fills it, since mapGraphics writes width x height pixels
// through a bare pointer and cannot grow it.
void renderGraphics(const Screen &screen, ScreenImage &image)
{
	std::array<uint32_t, 256> rgb{};
	for (size_t i = 0; i < rgb.size(); ++i)
		rgb[i] = rgbOf(screen.palette[i]);
	image.width = screen.width;
	image.height = screen.height;
	image.pixels.resize(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height));
	mapGraphics(screen, rgb, image.pixels.data());
}

void renderText(const Screen &screen, ScreenImage &image, const TextRenderOptions &options)
{
	// Sizes outside the supported ones fall back to 8 wide and 16 high, so the loops below only
	// meet these fixed layouts.
	const int cellWidth = options.cellWidth == 9 ? 9 : 8;
	const int cellHeight =
	    options.cellHeight == 8 || options.cellHeight == 14 ? options.cellHeight : 16;
	image.width = TEXT_COLUMNS * cellWidth;
	image.height = TEXT_ROWS * cellHeight;
	image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
	std::array<uint32_t, 16> rgb{};
	for (size_t i = 0; i < rgb.size(); ++i)
		rgb[i] = rgbOf(egaColors()[i]);

	for (int row = 1; row <= TEXT_ROWS; ++row) {
		for (int col = 1; col <= TEXT_COLUMNS; ++col) {
			const TextCell &cell = screen.cell(col, row);
			const uint32_t fg = rgb[cell.attr & 15];
			// With attribute 9Fh the upper four bits are 9: as a bright background that is colour
			// 9, otherwise bit 7 is masked off, leaving colour 1 and a blinking character.
			const uint32_t bg = rgb[(cell.attr >> 4) & (options.brightBackgrounds ? 15 : 7)];
			const bool hidden =
			    (cell.attr & 0x80) && !options.blinkOn && !options.brightBackgrounds;
			const bool lineDrawing = cell.ch >= 0xC0 && cell.ch <= 0xDF;
			const uint8_t *glyph = glyphRows(cellHeight, cell.ch);
			for (int r = 0; r < cellHeight; ++r) {
				// A hidden character becomes blank rows, so its cell still gets its background,
				// ninth column included.
				const uint8_t bits = hidden ? 0 : glyph[r];
				// Rows and columns count from 1, pixels from 0.
				uint32_t *out = image.pixels.data() +
				                static_cast<size_t>((row - 1) * cellHeight + r) *
				                    static_cast<size_t>(image.width) +
				                static_cast<size_t>((col - 1) * cellWidth);
				for (int b = 0; b < 8; ++b)
					out[b] = (bits & (0x80 >> b)) ? fg : bg;
				// Repeating the eighth pixel lets horizontal lines join across cells; other
				// characters get a background gap.
				if (cellWidth == 9)
					out[8] = (lineDrawing && (bits & 1)) ? fg : bg;
			}
		}
	}

	// The cursor's scan lines are given for an 8-line cell, as the BIOS
	// takes them, and drawn doubled on a taller cell.
	const int start = screen.cursorStart & 0x1F;
	const int end = screen.cursorEnd & 0x1F;
	const bool onScreen = screen.cursorCol >= 1 && screen.cursorCol <= TEXT_COLUMNS &&
	                      screen.cursorRow >= 1 && screen.cursorRow <= TEXT_ROWS;
	// The position must be checked before the cell under the cursor is read below.
	if (!screen.cursorVisible() || !options.cursorOn || !onScreen || start > end)
		return;
	const uint32_t color = rgb[screen.cell(screen.cursorCol, screen.cursorRow).attr & 15];
	const int scale = cellHeight == 8 ? 1 : 2;
	const int last = std::min(end * scale + scale - 1, cellHeight - 1);
	for (int r = start * scale; r <= last; ++r) {
		uint32_t *out = image.pixels.data() +
		                static_cast<size_t>((screen.cursorRow - 1) * cellHeight + r) *
		                    static_cast<size_t>(image.width) +
		                static_cast<size_t>((screen.cursorCol - 1) * cellWidth);
		std::fill(out, out + cellWidth, color);
	}
}

} // namespace

// `out` must have room for width x height pixels; a negative size counts as 0 and writes nothing.
void mapGraphics(const Screen &screen, const std::array<uint32_t, 256> &colours, uint32_t *out)
{
	const size_t count = static_cast<size_t>(std::max(screen.width, 0)) *
	                     static_cast<size_t>(std::max(screen.height, 0));
	const size_t available = std::min(count, screen.pixels.size());
	for (size_t i = 0; i < available; ++i)
		out[i] = colours[screen.pixels[i]];
	std::fill(out + available, out + count, colours[0]);
}

uint32_t rgbOf(const Rgb6 &c)
{
	const auto widen = [](uint8_t v) -> uint32_t {
		// The mask keeps the level within 6 bits, so the widened value fits its byte: 32 gives 128
		// | 2 = 130.
		return widenLevel(static_cast<uint8_t>(v & 63));
	};
	return (widen(c.r) << 16) | (widen(c.g) << 8) | widen(c.b);
}

// Sets the image's size and every pixel anew, so one image can be reused between calls.
void renderScreen(const Screen &screen, ScreenImage &image, const TextRenderOptions &options)
{
	if (screen.kind == ScreenKind::Text)
		renderText(screen, image, options);
	else
		renderGraphics(screen, image);
}

} // namespace placard
