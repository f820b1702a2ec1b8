// The software graphics kit: modes, clipped drawing, text in the VGA fonts,
// the palette and the mouse.
#include "pc/soft_kit.h"

#include "pc/private/pc_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/font.h"
#include "pc/palettes.h"
#include "platform/video_modes.h"

namespace placard {

namespace {

// Draws into the shared screen's pixel buffer through canvas_, which holds a bare pointer to it
// with the size, colour and cursor. setMode comes before drawing, since it sizes the buffer and
// aims the canvas at it. Drawing is noted in drawn_, which PcState reaches through kitDrawn, while
// mode and palette changes step screen.changes directly. detectSvga has to run before testMode
// accepts an SVGA mode, and after each mode change mouseInit is needed again before mouseState
// reports anything but zeros.
int clampTo(int v, int lo, int hi)
{
	return std::min(std::max(v, lo), hi);
}

} // namespace

// Hands out the address of a member, so the PcState must outlive the kit.
SoftKit::SoftKit(PcState &pc) : pc_(pc)
{
	pc_.kitDrawn = &drawn_;
}

// Takes the pointer back, or PcState would be left with the address of a destroyed flag.
SoftKit::~SoftKit()
{
	pc_.kitDrawn = nullptr;
}

// The answer is also remembered, because testMode refuses SVGA modes until it has been positive.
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
		// clear alone keeps the memory; this asks for the picture's buffer to be released.
		s.pixels.shrink_to_fit();
		s.cells.fill(TextCell{32, 0x07});
		s.cursorCol = 1;
		s.cursorRow = 1;
		s.cursorStart = 0x06;
		s.cursorEnd = 0x07;
		pc_.window = TextWindow{};
		// The sizes go to 0 together with the pointer: with width 0 the loop in drawText ends at
		// once and never touches the null buffer.
		canvas_.pixels = nullptr;
		canvas_.width = 0;
		canvas_.height = 0;
	} else if (info) {
		s.kind = ScreenKind::Graphics;
		s.width = info->width;
		s.height = info->height;
		s.colorCount = info->colors;
		s.cellHeight = info->cellHeight;
		s.pixels.assign(static_cast<size_t>(info->width) * static_cast<size_t>(info->height), 0);
		// Must follow the assign above, which may move the buffer and leave an older pointer
		// dangling.
		canvas_.pixels = s.pixels.data();
		canvas_.width = static_cast<unsigned>(info->width);
		canvas_.height = static_cast<unsigned>(info->height);
	} else {
		return; // not a mode of this adapter: nothing changes
	}
	s.mode = mode;
	s.palette = startingPalette(s.colorCount);
	++s.changes;
	// Works as a bit mask because the colour count is a power of two: 16 gives 15, 256 gives 255.
	canvas_.colorMask = s.colorCount - 1;
	canvas_.color = 0;
	canvas_.cursorX = 0;
	canvas_.cursorY = 0;
	pc_.mouse.initialised = false;
	// Comes last, so the display sees the new size, pixels and palette together.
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

void SoftKit::fillRect(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy)
{
	drawn_ |= canvas_.fillClipped(minx, maxx, miny, maxy);
}

// Each side is a filled rectangle one pixel thick, clipped on its own, so a box partly off the
// screen keeps its visible sides. Reversed bounds draw nothing.
void SoftKit::drawBox(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy)
{
	if (minx > maxx || miny > maxy)
		return;
	drawn_ |= canvas_.fillClipped(minx, maxx, miny, miny);
	drawn_ |= canvas_.fillClipped(minx, maxx, maxy, maxy);
	drawn_ |= canvas_.fillClipped(minx, minx, miny, maxy);
	drawn_ |= canvas_.fillClipped(maxx, maxx, miny, maxy);
}

void SoftKit::drawText(const uint8_t *text, int n)
{
	if (!text || n <= 0)
		return;
	const int h = pc_.screen.cellHeight;
	// The cursor marks the bottom row of the text: with cursorY 20 and 16 rows, the glyphs cover
	// rows 5 to 20.
	const int top = canvas_.cursorY - (h - 1);
	int left = canvas_.cursorX;
	bool drawn = false;
	for (int i = 0; i < n && left < static_cast<int>(canvas_.width); ++i, left += 8) {
		// Skips glyphs wholly left of the screen: at -8 nothing shows, at -7 the last column does.
		if (left + 8 <= 0)
			continue;
		const uint8_t *rows = glyphRows(h, text[i]);
		for (int r = 0; r < h; ++r) {
			const int y = top + r;
			// As unsigned, a negative y becomes huge, so one comparison covers both the top and
			// the bottom edge.
			if (static_cast<unsigned>(y) >= canvas_.height || rows[r] == 0)
				continue;
			uint8_t *line = canvas_.pixels + static_cast<size_t>(y) * canvas_.width;
			for (int b = 0; b < 8; ++b) {
				const int px = left + b;
				// Bit 7 is the leftmost pixel. Clear bits paint nothing, so the picture shows
				// through behind the text.
				if ((rows[r] & (0x80 >> b)) && static_cast<unsigned>(px) < canvas_.width) {
					line[px] = canvas_.color;
					drawn = true;
				}
			}
		}
	}
	// Advances by all n characters, including those that were clipped.
	canvas_.cursorX = static_cast<int16_t>(canvas_.cursorX +
	                                       8 * static_cast<long long>(n)); // wraps as 16 bits do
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
	// Computed in long long so that start + count cannot overflow. With start -2 and count 5,
	// entries 0 to 2 take triples 2 to 4.
	const long long end = std::min<long long>(static_cast<long long>(start) + count, s.colorCount);
	if (first >= end)
		return;
	for (long long entry = first; entry < end; ++entry) {
		const uint8_t *t = triples + 3 * static_cast<size_t>(entry - start);
		// Keeps the low six bits of each component, so 63 stays 63 and 64 becomes 0.
		s.palette[static_cast<size_t>(entry)] =
		    Rgb6{static_cast<uint8_t>(t[0] & 63), static_cast<uint8_t>(t[1] & 63),
		         static_cast<uint8_t>(t[2] & 63)};
	}
	++s.changes;
}

// Returns -1 when the settings have no mouse, else puts the pointer in the middle: a maxX of 319
// gives x 159.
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
	// Polls first, so that a loop calling only this still sees the mouse move.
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

// Clamps to the screen of the current mode, and stores the position even before mouseInit, which
// then centres it again.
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
