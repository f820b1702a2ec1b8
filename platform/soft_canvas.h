// The drawing state of a kit that draws into a buffer of one byte a pixel:
// the pixels of the current mode, the colour and the graphics cursor, with
// the operations that draw points, runs and lines, all inline. The software
// kit draws through it, and lends a copy to the picture decoder
// (GraphicsKit::lendCanvas), whose loops then keep it in registers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/line_walk.h"

namespace placard {

namespace kit_detail {

// n (at least 1) bytes of colour c from p. Most runs of a picture are a
// few pixels: for those, and for rows too, overlapping stores of words and
// of 16-byte blocks cost less than a call of memset and its dispatch on the
// size, and leave the loops that draw runs with no call round which to
// keep their values.
inline void storeRun(uint8_t *p, uint8_t c, size_t n)
{
	if (n >= 16) {
		// The block stays in a register: stored through a pointer of an
		// unaligned, aliasing vector type rather than by memcpy from a
		// local, which the compiler keeps on the stack and reloads
		// before every store.
		typedef uint8_t Block __attribute__((vector_size(16)));
		typedef Block BlockAt __attribute__((aligned(1), may_alias));
		const Block block = {c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
		const auto store = [&block](uint8_t *at) { *reinterpret_cast<BlockAt *>(at) = block; };
		size_t i = 0;
		for (; i + 64 < n; i += 64) {
			store(p + i);
			store(p + i + 16);
			store(p + i + 32);
			store(p + i + 48);
		}
		for (; i + 16 < n; i += 16)
			store(p + i);
		store(p + n - 16);
	} else if (n >= 8) {
		const uint64_t word = 0x0101010101010101u * c;
		std::memcpy(p, &word, 8);
		std::memcpy(p + n - 8, &word, 8);
	} else if (n >= 4) {
		const uint32_t word = 0x01010101u * c;
		std::memcpy(p, &word, 4);
		std::memcpy(p + n - 4, &word, 4);
	} else {
		p[0] = c;
		p[n / 2] = c;
		p[n - 1] = c;
	}
}

} // namespace kit_detail

// The kit's drawing state: the pixels of the current mode, the colour and
// the graphics cursor, with the operations that draw points and lines.
// The kit draws through its own canvas. A caller that draws a great many
// pixels in one go (the picture decoder) may take a copy, draw on it and
// give it back: a copy in the caller's locals stays in registers, where
// the kit's own fields would be reloaded after every pixel store (a byte
// store may alias anything). The drawing calls say whether they painted;
// the kit keeps that mark itself, so that a copy drawn on carries none.
struct SoftCanvas {
	// The pixel buffer of the current mode; width and height 0 in text mode,
	// so that every drawing call clips to nothing there.
	uint8_t *pixels = nullptr;
	unsigned width = 0;
	unsigned height = 0;
	uint8_t color = 0;
	int colorMask = 15; // colour count - 1
	int16_t cursorX = 0;
	int16_t cursorY = 0;

	void setColor(int c)
	{
		// Every colour count is a power of two, so the mask is the
		// non-negative remainder.
		color = static_cast<uint8_t>(c & colorMask);
	}
	void moveTo(int16_t x, int16_t y)
	{
		cursorX = x;
		cursorY = y;
	}
	// The drawing calls: true when a pixel was painted.
	bool point(int16_t x, int16_t y)
	{
		if (static_cast<unsigned>(y) >= height || static_cast<unsigned>(x) >= width)
			return false;
		pixels[static_cast<size_t>(y) * width + static_cast<unsigned>(x)] = color;
		return true;
	}
	bool drawTo(int16_t x, int16_t y)
	{
		// A row, as the picture decoder draws its runs: one fill, no walk.
		if (y == cursorY) {
			const int from = cursorX;
			cursorX = x;
			return fillRow(std::min<int>(from, x), std::max<int>(from, x), y);
		}
		return drawLine(x, y);
	}
	// Pixels x0 to x1 of row y, clipped to the screen.
	bool fillRow(int x0, int x1, int y)
	{
		if (static_cast<unsigned>(y) >= height)
			return false;
		x0 = std::max(x0, 0);
		x1 = std::min(x1, static_cast<int>(width) - 1);
		if (x0 > x1)
			return false;
		kit_detail::storeRun(pixels + static_cast<size_t>(y) * width + static_cast<size_t>(x0),
		                     color, static_cast<size_t>(x1 - x0 + 1));
		return true;
	}
	// drawTo for every line that is not a row.
	bool drawLine(int16_t x, int16_t y);
	// The rectangle, clipped to the screen.
	bool fillClipped(int x0, int x1, int y0, int y1);
};

// One row of a canvas, drawn on as a canvas of its own by code that draws
// a row at a time (the picture decoder): the same calls with the same
// clipping, the row's address and its place on the screen worked out once.
// A call for another row, or a line that is not along the row, goes to the
// canvas. The colour and the cursor are the row's own until giveBack.
struct SoftCanvasRow {
	SoftCanvas *canvas = nullptr;
	uint8_t *pixels = nullptr; // of row y; null for a row off the screen
	int width = 0;             // 0 for a row off the screen
	int16_t y = 0;
	uint8_t color = 0;
	int colorMask = 15;
	int16_t cursorX = 0;
	int16_t cursorY = 0;

	SoftCanvasRow(SoftCanvas &c, int16_t row)
	    : canvas(&c), y(row), color(c.color), colorMask(c.colorMask), cursorX(c.cursorX),
	      cursorY(c.cursorY)
	{
		if (static_cast<unsigned>(row) < c.height) {
			pixels = c.pixels + static_cast<size_t>(row) * c.width;
			width = static_cast<int>(c.width);
		}
	}
	void giveBack() const
	{
		canvas->color = color;
		canvas->cursorX = cursorX;
		canvas->cursorY = cursorY;
	}

	void setColor(int c) { color = static_cast<uint8_t>(c & colorMask); }
	void moveTo(int16_t x, int16_t yy)
	{
		cursorX = x;
		cursorY = yy;
	}
	bool point(int16_t x, int16_t yy)
	{
		if (yy != y)
			return onCanvas([&] { return canvas->point(x, yy); });
		if (static_cast<unsigned>(x) >= static_cast<unsigned>(width))
			return false;
		pixels[x] = color;
		return true;
	}
	bool drawTo(int16_t x, int16_t yy)
	{
		if (yy != y || cursorY != y)
			return onCanvas([&] { return canvas->drawTo(x, yy); });
		const int from = cursorX;
		cursorX = x;
		int x0 = std::min<int>(from, x);
		int x1 = std::max<int>(from, x) + 1; // past the end
		x0 = std::max(x0, 0);
		x1 = std::min(x1, width);
		if (x0 >= x1)
			return false;
		kit_detail::storeRun(pixels + x0, color, static_cast<size_t>(x1 - x0));
		return true;
	}

private:
	template <class Call>
	bool onCanvas(Call call)
	{
		giveBack();
		const bool drawn = call();
		cursorX = canvas->cursorX;
		cursorY = canvas->cursorY;
		return drawn;
	}
};

inline bool SoftCanvas::drawLine(int16_t x, int16_t y)
{
	const int x0 = cursorX;
	const int y0 = cursorY;
	cursorX = x;
	cursorY = y;
	bool painted = false;
	walkLine(x0, y0, x, y, [&](int px, int py) {
		if (static_cast<unsigned>(px) < width && static_cast<unsigned>(py) < height) {
			pixels[static_cast<size_t>(py) * width + static_cast<unsigned>(px)] = color;
			painted = true;
		}
	});
	return painted;
}

inline bool SoftCanvas::fillClipped(int x0, int x1, int y0, int y1)
{
	x0 = std::max(x0, 0);
	y0 = std::max(y0, 0);
	x1 = std::min(x1, static_cast<int>(width) - 1);
	y1 = std::min(y1, static_cast<int>(height) - 1);
	if (x0 > x1 || y0 > y1)
		return false;
	const size_t run = static_cast<size_t>(x1 - x0 + 1);
	for (int y = y0; y <= y1; ++y)
		std::memset(pixels + static_cast<size_t>(y) * width + static_cast<size_t>(x0), color, run);
	return true;
}

} // namespace placard
