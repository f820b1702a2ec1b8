// The software graphics kit: every mode of the emulated adapter drawn into
// the shared screen's pixel buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics_kit.h"
#include "platform/private/pc_state.h"

namespace placard {

class SoftKit final : public GraphicsKit {
public:
	explicit SoftKit(PcState &pc);
	~SoftKit() override;
	SoftKit(const SoftKit &) = delete;
	SoftKit &operator=(const SoftKit &) = delete;

	int detectSvga(int kind) override;
	int testMode(int mode, int pages) override;
	void setMode(int mode) override;
	int getMode() override;
	int getMaxX() override;
	int getMaxY() override;

	void setColor(int c) override;
	void moveTo(int16_t x, int16_t y) override;
	void point(int16_t x, int16_t y) override
	{
		if (static_cast<unsigned>(x) < width_ && static_cast<unsigned>(y) < height_) {
			pixels_[static_cast<size_t>(y) * width_ + static_cast<unsigned>(x)] = color_;
			drawn_ = true;
		}
	}
	void drawTo(int16_t x, int16_t y) override;
	void fillRect(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) override;
	void drawBox(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) override;
	void drawText(const uint8_t *text, int n) override;
	void setPalette(int start, int count, const uint8_t *triples) override;

	int mouseInit() override;
	void mouseState(int16_t &x, int16_t &y, int16_t &buttons) override;
	void mouseMoveTo(int16_t x, int16_t y) override;
	void mouseFinish() override;

	// The graphics cursor and colour, for tests.
	int16_t cursorX() const { return cursorX_; }
	int16_t cursorY() const { return cursorY_; }
	uint8_t color() const { return color_; }

private:
	void fillClipped(int x0, int x1, int y0, int y1);
	// Pixels x0 to x1 of row y, clipped to the screen.
	void fillRow(int x0, int x1, int y);
	// drawTo for every line that is not a row.
	void drawLine(int16_t x, int16_t y);

	PcState &pc_;
	// The pixel buffer of the current mode; width and height 0 in text mode,
	// so that every drawing call clips to nothing there.
	uint8_t *pixels_ = nullptr;
	unsigned width_ = 0;
	unsigned height_ = 0;
	uint8_t color_ = 0;
	int colorMask_ = 15; // colour count - 1
	int16_t cursorX_ = 0;
	int16_t cursorY_ = 0;
	bool svgaDetected_ = false;
	// Set by every drawing call that paints; PcState turns it into one step
	// of screen.changes when the screen is next looked at. A picture is tens
	// of thousands of calls: bumping the shared counter in each would chain
	// them through read-modify-writes in memory, and even a flag reached
	// through pc_ costs a load before the store. This one is a store to an
	// address the kit already has in hand.
	bool drawn_ = false;
};

} // namespace placard
