// The software graphics kit: every mode of the emulated adapter drawn into
// the shared screen's pixel buffer. The calls that the picture decoder makes
// once or twice a pixel are defined here, on the kit's drawing state
// (SoftCanvas), so that code which holds the kit as a SoftKit (the class is
// final), or a copy of its canvas, gets them inlined.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/graphics_kit.h"
#include "platform/soft_canvas.h"

namespace placard {

struct PcState;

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

	void setColor(int c) override { canvas_.setColor(c); }
	void moveTo(int16_t x, int16_t y) override { canvas_.moveTo(x, y); }
	void point(int16_t x, int16_t y) override { drawn_ |= canvas_.point(x, y); }
	void drawTo(int16_t x, int16_t y) override { drawn_ |= canvas_.drawTo(x, y); }
	void fillRect(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) override;
	void drawBox(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) override;
	void drawText(const uint8_t *text, int n) override;
	void setPalette(int start, int count, const uint8_t *triples) override;

	int mouseInit() override;
	void mouseState(int16_t &x, int16_t &y, int16_t &buttons) override;
	void mouseMoveTo(int16_t x, int16_t y) override;
	void mouseFinish() override;

	// A copy of the drawing state, to draw on without the kit's calls;
	// nothing else may use the kit until the copy is given back, which
	// counts as drawing.
	bool lendCanvas(SoftCanvas &copy) override
	{
		copy = canvas_;
		return true;
	}
	void giveBackCanvas(const SoftCanvas &copy) override
	{
		canvas_ = copy;
		drawn_ = true;
	}

	// The graphics cursor and colour, for tests.
	int16_t cursorX() const { return canvas_.cursorX; }
	int16_t cursorY() const { return canvas_.cursorY; }
	uint8_t color() const { return canvas_.color; }

private:
	PcState &pc_;
	SoftCanvas canvas_;
	bool svgaDetected_ = false;
	// Set by every drawing call that paints; PcState turns it into one step
	// of screen.changes when the screen is next looked at. A picture is
	// hundreds of thousands of calls: bumping the shared counter in each
	// would chain them through read-modify-writes in memory.
	bool drawn_ = false;
};

} // namespace placard
