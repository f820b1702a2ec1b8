// The graphics kit on a PC's own BIOS, VGA and VESA hardware: the CGA, EGA,
// VGA, mode X and super VGA modes, the ROM font and the int 33h mouse.
#pragma once

#include <cstdint>

#include "platform/graphics_kit.h"

namespace placard::dos {

// Mono: an MDA or a Hercules card (or an EGA on a monochrome display): 80 x 25
// text in mode 7 at B000h, and none of the kit's graphics modes.
enum class AdapterClass : uint8_t { Mono, Cga, Ega, Vga };

// How a mode's pixels lie in video memory.
enum class Layout : uint8_t {
	None,     // text mode
	Cga2,     // 1 bit a pixel, even and odd rows in two banks at B800h
	Cga4,     // 2 bits a pixel, likewise
	Planar,   // four planes, a bit a pixel in each, through the graphics controller
	Chained,  // one byte a pixel at A000h (mode 13h)
	Unchained // one byte a pixel, four pixels side by side in the four planes (mode X)
};

class DosKit final : public GraphicsKit {
public:
	DosKit();

	int detectSvga(int kind) override;
	int testMode(int mode, int pages) override;
	void setMode(int mode) override;
	int getMode() override { return mode_; }
	int getMaxX() override { return width_ - 1; }
	int getMaxY() override { return height_ - 1; }
	void setColor(int c) override;
	void moveTo(int16_t x, int16_t y) override
	{
		cursorX_ = x;
		cursorY_ = y;
	}
	void point(int16_t x, int16_t y) override;
	void drawTo(int16_t x, int16_t y) override;
	void fillRect(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) override;
	void drawBox(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) override;
	void drawText(const uint8_t *text, int n) override;
	void setPalette(int start, int count, const uint8_t *triples) override;
	int mouseInit() override;
	void mouseState(int16_t &x, int16_t &y, int16_t &buttons) override;
	void mouseMoveTo(int16_t x, int16_t y) override;
	void mouseFinish() override;

	AdapterClass adapter() const { return adapter_; }
	// Where the adapter shows its text cells: B000h on a monochrome
	// adapter, B800h on the others.
	uint16_t textSegment() const { return adapter_ == AdapterClass::Mono ? 0xB000 : 0xB800; }

private:
	// Pixels x0 to x1 of row y, already clipped, in the current colour.
	void span(int x0, int x1, int y);
	void fillClipped(int x0, int x1, int y0, int y1);
	// The offset within the window of a linear video address, switching
	// the VESA bank where it lies.
	uint16_t windowOffset(uint32_t address);
	bool readVesaMode(uint16_t vesaMode);
	void setDac(int index, uint8_t r, uint8_t g, uint8_t b);
	uint16_t glyphSegment(uint8_t ch, uint16_t &offset);
	void findFont();

	AdapterClass adapter_ = AdapterClass::Cga;
	bool svgaDetected_ = false;
	bool mouseDriver_ = false;
	bool mouseReady_ = false;
	int mode_ = 3;
	int width_ = 80;
	int height_ = 25;
	int colors_ = 16;
	int cellHeight_ = 16;
	Layout layout_ = Layout::None;
	uint8_t color_ = 0;
	int16_t cursorX_ = 0;
	int16_t cursorY_ = 0;
	uint16_t videoSegment_ = 0xA000;
	uint16_t bytesPerRow_ = 0;
	// VESA banks: the window's granularity in banks of 64 KB, and the bank
	// now mapped (0xFFFF: none yet).
	bool banked_ = false;
	uint16_t bankStep_ = 1;
	uint16_t bank_ = 0xFFFF;
	// The ROM font of the mode's cell height: characters 0-127 and 128-255.
	uint16_t fontSegment_[2] = {0, 0};
	uint16_t fontOffset_[2] = {0, 0};
	uint8_t vesaInfo_[512] = {}; // VESA controller or mode information
};

} // namespace placard::dos
