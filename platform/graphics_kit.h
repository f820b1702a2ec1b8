// The graphics kit: video modes, drawing in the current colour, the VGA
// palette and the mouse. The presentation draws only through this interface.
#pragma once

#include <cstdint>

namespace placard {

struct SoftCanvas;

class GraphicsKit {
public:
	virtual ~GraphicsKit() = default;

	// >= 1 when a super VGA is present; modes 24 to 29 pass testMode only
	// after a successful detection.
	virtual int detectSvga(int kind) = 0;
	// 1 when the mode can be set with that many pages, else 0.
	virtual int testMode(int mode, int pages) = 0;
	// Clears the screen; colour 0, graphics cursor (0, 0), whole screen
	// clipped; the mouse must be set up again. Mode 3 is 80 x 25 colour text.
	virtual void setMode(int mode) = 0;
	virtual int getMode() = 0;
	virtual int getMaxX() = 0;
	virtual int getMaxY() = 0;

	// The colour becomes c modulo the mode's colour count.
	virtual void setColor(int c) = 0;
	virtual void moveTo(int16_t x, int16_t y) = 0;
	// One pixel; nothing off screen; the graphics cursor stays.
	virtual void point(int16_t x, int16_t y) = 0;
	// Line from the graphics cursor, both ends drawn, clipped; the cursor
	// ends at (x, y).
	virtual void drawTo(int16_t x, int16_t y) = 0;
	virtual void fillRect(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) = 0;
	virtual void drawBox(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) = 0;
	// The first n characters of text in the code page 437 font, cells 8
	// pixels wide and as high as the mode's text cell; only set glyph pixels
	// are painted. The graphics cursor is the lower-left pixel of the first
	// cell and moves 8 pixels right per character.
	virtual void drawText(const uint8_t *text, int n) = 0;
	// Entries from start get red, green, blue levels 0 to 63.
	virtual void setPalette(int start, int count, const uint8_t *triples) = 0;

	// Number of buttons (>= 1), or -1 without a usable mouse.
	virtual int mouseInit() = 0;
	// Position in pixels of the screen; buttons bit 0 left, 1 right,
	// 2 middle; all 0 without a mouse.
	virtual void mouseState(int16_t &x, int16_t &y, int16_t &buttons) = 0;
	virtual void mouseMoveTo(int16_t x, int16_t y) = 0;
	virtual void mouseFinish() = 0;

	// A kit that draws into a buffer of one byte a pixel may lend a copy of
	// its drawing state, so that code which draws a great many pixels in one
	// go (the picture decoder) draws on it without a call per pixel. Nothing
	// else may use the kit until the copy is given back, which counts as
	// drawing. A kit without such a buffer lends nothing.
	virtual bool lendCanvas(SoftCanvas & /*copy*/) { return false; }
	virtual void giveBackCanvas(const SoftCanvas & /*copy*/) {}
};

} // namespace placard
