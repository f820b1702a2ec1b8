// The software graphics kit: modes, clipped drawing, text in the VGA fonts,
// the palette and the mouse.
#include "platform/private/soft_kit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/font.h"
#include "platform/palettes.h"
#include "platform/video_modes.h"

namespace placard {

namespace {

int clampTo(int v, int lo, int hi)
{
	return std::min(std::max(v, lo), hi);
}

// n (at least 1) bytes of colour c from p. Most runs of a picture are a
// few dozen pixels: for those, overlapping word stores cost less than a
// call of memset and its dispatch on the size.
void storeRun(uint8_t *p, uint8_t c, size_t n)
{
	if (n > 64) {
		std::memset(p, c, n);
	} else if (n >= 8) {
		const uint64_t word = 0x0101010101010101u * c;
		for (size_t i = 0; i + 8 < n; i += 8)
			std::memcpy(p + i, &word, 8);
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

} // namespace

SoftKit::SoftKit(PcState &pc) : pc_(pc)
{
	pc_.kitDrawn = &drawn_;
}

SoftKit::~SoftKit()
{
	pc_.kitDrawn = nullptr;
}

int SoftKit::detectSvga(int /*kind*/)
{
	svgaDetected_ = pc_.settings.adapter == Adapter::Svga;
	return svgaDetected_ ? 1 : 0;
}

int SoftKit::testMode(int mode, int /*pages*/)
{
	// Only graphics modes pass: a Package's mode is the picture's, and
	// text mode (3) has no picture to show. setMode(3) needs no test.
	const KitMode *info = findKitMode(mode);
	if (!info || !adapterHasMode(pc_.settings.adapter, mode))
		return 0;
	if (info->adapter == Adapter::Svga && !svgaDetected_)
		return 0;
	return 1;
}

void SoftKit::setMode(int mode)
{
	Screen &s = pc_.screen;
	const KitMode *info = findKitMode(mode);
	if (mode == TEXT_MODE) {
		s.kind = ScreenKind::Text;
		s.width = TEXT_COLUMNS;
		s.height = TEXT_ROWS;
		s.colorCount = 16;
		s.cellHeight = 16;
		s.pixels.clear();
		s.pixels.shrink_to_fit();
		s.cells.fill(TextCell{32, 0x07});
		s.cursorCol = 1;
		s.cursorRow = 1;
		s.cursorStart = 0x06;
		s.cursorEnd = 0x07;
		pc_.window = TextWindow{};
		pixels_ = nullptr;
		width_ = 0;
		height_ = 0;
	} else if (info) {
		s.kind = ScreenKind::Graphics;
		s.width = info->width;
		s.height = info->height;
		s.colorCount = info->colors;
		s.cellHeight = info->cellHeight;
		s.pixels.assign(static_cast<size_t>(info->width) * static_cast<size_t>(info->height), 0);
		pixels_ = s.pixels.data();
		width_ = static_cast<unsigned>(info->width);
		height_ = static_cast<unsigned>(info->height);
	} else {
		return; // not a mode of this adapter: nothing changes
	}
	s.mode = mode;
	s.palette = startingPalette(s.colorCount);
	++s.changes;
	colorMask_ = s.colorCount - 1;
	color_ = 0;
	cursorX_ = 0;
	cursorY_ = 0;
	pc_.mouse.initialised = false;
	pc_.display.modeChanged(s);
}

int SoftKit::getMode()
{
	return pc_.screen.mode;
}

int SoftKit::getMaxX()
{
	return pc_.maxX();
}

int SoftKit::getMaxY()
{
	return pc_.maxY();
}

void SoftKit::setColor(int c)
{
	// Every colour count is a power of two, so the mask is the
	// non-negative remainder.
	color_ = static_cast<uint8_t>(c & colorMask_);
}

void SoftKit::moveTo(int16_t x, int16_t y)
{
	cursorX_ = x;
	cursorY_ = y;
}

void SoftKit::drawTo(int16_t x, int16_t y)
{
	// A row, as the picture decoder draws its runs: one fill, no walk.
	if (y == cursorY_) {
		const int from = cursorX_;
		cursorX_ = x;
		fillRow(std::min<int>(from, x), std::max<int>(from, x), y);
	} else {
		drawLine(x, y);
	}
}

void SoftKit::fillRow(int x0, int x1, int y)
{
	if (static_cast<unsigned>(y) >= height_)
		return;
	x0 = std::max(x0, 0);
	x1 = std::min(x1, static_cast<int>(width_) - 1);
	if (x0 > x1)
		return;
	storeRun(pixels_ + static_cast<size_t>(y) * width_ + static_cast<size_t>(x0), color_,
	         static_cast<size_t>(x1 - x0 + 1));
	drawn_ = true;
}

void SoftKit::drawLine(int16_t x, int16_t y)
{
	// Bresenham, always walked from the end with the smaller x (then the
	// smaller y), so that a line and its reverse cover the same pixels.
	int x0 = cursorX_;
	int y0 = cursorY_;
	int x1 = x;
	int y1 = y;
	cursorX_ = x;
	cursorY_ = y;
	if (x0 > x1 || (x0 == x1 && y0 > y1)) {
		std::swap(x0, x1);
		std::swap(y0, y1);
	}
	const int dx = x1 - x0;
	const int dy = -std::abs(y1 - y0);
	const int sy = y0 < y1 ? 1 : -1;
	int err = dx + dy;
	bool drawn = false;
	for (;;) {
		if (static_cast<unsigned>(x0) < width_ && static_cast<unsigned>(y0) < height_) {
			pixels_[static_cast<size_t>(y0) * width_ + static_cast<unsigned>(x0)] = color_;
			drawn = true;
		}
		if (x0 == x1 && y0 == y1)
			break;
		// Strict tests: at a tie the minor axis waits, as in the classic
		// decision-variable form.
		const int e2 = 2 * err;
		if (e2 > dy) {
			err += dy;
			++x0;
		}
		if (e2 < dx) {
			err += dx;
			y0 += sy;
		}
	}
	if (drawn)
		drawn_ = true;
}

void SoftKit::fillClipped(int x0, int x1, int y0, int y1)
{
	x0 = std::max(x0, 0);
	y0 = std::max(y0, 0);
	x1 = std::min(x1, static_cast<int>(width_) - 1);
	y1 = std::min(y1, static_cast<int>(height_) - 1);
	if (x0 > x1 || y0 > y1)
		return;
	const size_t run = static_cast<size_t>(x1 - x0 + 1);
	for (int y = y0; y <= y1; ++y)
		std::memset(pixels_ + static_cast<size_t>(y) * width_ + static_cast<size_t>(x0), color_,
		            run);
	drawn_ = true;
}

void SoftKit::fillRect(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy)
{
	fillClipped(minx, maxx, miny, maxy);
}

void SoftKit::drawBox(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy)
{
	if (minx > maxx || miny > maxy)
		return;
	fillClipped(minx, maxx, miny, miny);
	fillClipped(minx, maxx, maxy, maxy);
	fillClipped(minx, minx, miny, maxy);
	fillClipped(maxx, maxx, miny, maxy);
}

void SoftKit::drawText(const uint8_t *text, int n)
{
	if (!text || n <= 0)
		return;
	const int h = pc_.screen.cellHeight;
	const int top = cursorY_ - (h - 1);
	int left = cursorX_;
	bool drawn = false;
	for (int i = 0; i < n && left < static_cast<int>(width_); ++i, left += 8) {
		if (left + 8 <= 0)
			continue;
		const uint8_t *rows = glyphRows(h, text[i]);
		for (int r = 0; r < h; ++r) {
			const int y = top + r;
			if (static_cast<unsigned>(y) >= height_ || rows[r] == 0)
				continue;
			uint8_t *line = pixels_ + static_cast<size_t>(y) * width_;
			for (int b = 0; b < 8; ++b) {
				const int px = left + b;
				if ((rows[r] & (0x80 >> b)) && static_cast<unsigned>(px) < width_) {
					line[px] = color_;
					drawn = true;
				}
			}
		}
	}
	cursorX_ =
	    static_cast<int16_t>(cursorX_ + 8 * static_cast<long long>(n)); // wraps as 16 bits do
	if (drawn)
		drawn_ = true;
}

void SoftKit::setPalette(int start, int count, const uint8_t *triples)
{
	Screen &s = pc_.screen;
	// The CGA modes' colours are fixed, and text mode keeps its own.
	if (!triples || s.kind != ScreenKind::Graphics || s.colorCount < 16)
		return;
	// Entry start + k takes triple k; only the mode's own entries exist.
	const long long first = std::max<long long>(start, 0);
	const long long end = std::min<long long>(static_cast<long long>(start) + count, s.colorCount);
	if (first >= end)
		return;
	for (long long entry = first; entry < end; ++entry) {
		const uint8_t *t = triples + 3 * static_cast<size_t>(entry - start);
		s.palette[static_cast<size_t>(entry)] =
		    Rgb6{static_cast<uint8_t>(t[0] & 63), static_cast<uint8_t>(t[1] & 63),
		         static_cast<uint8_t>(t[2] & 63)};
	}
	++s.changes;
}

int SoftKit::mouseInit()
{
	if (!pc_.settings.mouse)
		return -1;
	pc_.mouse.initialised = true;
	pc_.mouse.x = pc_.maxX() / 2;
	pc_.mouse.y = pc_.maxY() / 2;
	return 3;
}

void SoftKit::mouseState(int16_t &x, int16_t &y, int16_t &buttons)
{
	pc_.poll();
	const MouseState &m = pc_.mouse;
	if (!pc_.settings.mouse || !m.initialised) {
		x = 0;
		y = 0;
		buttons = 0;
		return;
	}
	x = static_cast<int16_t>(m.x);
	y = static_cast<int16_t>(m.y);
	buttons = m.buttons;
}

void SoftKit::mouseMoveTo(int16_t x, int16_t y)
{
	pc_.mouse.x = clampTo(x, 0, pc_.maxX());
	pc_.mouse.y = clampTo(y, 0, pc_.maxY());
}

void SoftKit::mouseFinish()
{
	pc_.mouse.initialised = false;
}

} // namespace placard
