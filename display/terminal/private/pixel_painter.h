// The emulated screen in pixels on a terminal that draws images (sixel or
// the kitty graphics protocol): at the largest whole scale that fits, 4:3
// as in the window, centred on whole cells; after the first picture only
// the bands of cell rows that changed are sent again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "display/terminal/private/graphics_probe.h"
#include "pc/settings.h"

namespace placard::terminal {

// A screen as indexed pixels with the colour (0x00RRGGBB) of each index.
struct IndexedPicture {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;
	std::array<uint32_t, 256> palette{};
};

// Where the picture is on the terminal.
struct PixelPlacement {
	int leftCol = 0; // the cell of its top left corner, from 0
	int topRow = 0;
	int width = 0; // its size in the terminal's pixels
	int height = 0;
	bool operator==(const PixelPlacement &) const = default;
};

// The largest sixel image where the terminal does not say: xterm's.
constexpr int SIXEL_LARGEST = 1000;
// The most pixels of the terminal that a picture takes either way.
constexpr int LARGEST_VIEW = 16384;

class PixelPainter {
public:
	PixelPainter(GraphicsProtocol protocol, int cellW, int cellH)
	    : protocol_(protocol), cellW_(cellW), cellH_(cellH)
	{
	}

	// No sixel image larger than this (the terminal's largest): a larger
	// band is sent as several.
	void limitImages(int maxW, int maxH)
	{
		maxW_ = maxW < 1 || maxW > LARGEST_VIEW ? LARGEST_VIEW : maxW;
		maxH_ = maxH < 1 || maxH > LARGEST_VIEW ? LARGEST_VIEW : maxH;
	}

	// Appends to `out` what brings the terminal of cols x rows cells from
	// what it shows to `picture`: everything after invalidate() or a change
	// of size, else the bands of cell rows that changed.
	void paint(const IndexedPicture &picture, int cols, int rows, Aspect aspect, std::string &out);
	// The terminal's contents are unknown: the next paint clears it and
	// sends the whole picture.
	void invalidate() { valid_ = false; }
	// A cell's size in pixels, after a change of font.
	void setCellSize(int cellW, int cellH)
	{
		cellW_ = cellW;
		cellH_ = cellH;
		valid_ = false;
	}
	// The screen pixel under the middle of terminal cell (col, row), from
	// (1, 1), for the picture shown last; clamped to the screen.
	std::pair<int, int> screenPixelAt(int col, int row) const;
	const PixelPlacement &placement() const { return placement_; }
	GraphicsProtocol protocol() const { return protocol_; }

private:
	void sendBand(const IndexedPicture &picture, int firstCellRow, int endCellRow, int firstCol,
	              int endCol, std::string &out);

	GraphicsProtocol protocol_ = GraphicsProtocol::Sixel;
	int cellW_ = 0;
	int cellH_ = 0;
	int maxW_ = SIXEL_LARGEST;
	int maxH_ = SIXEL_LARGEST;
	bool valid_ = false;
	int cols_ = 0;
	int rows_ = 0;
	PixelPlacement placement_;
	IndexedPicture shown_;
	std::vector<int> sourceX_; // the screen column of each column shown
	std::vector<int> sourceY_; // the screen row of each row shown
	std::vector<uint8_t> band_;
};

// The terminal rows and columns that the picture takes, from 0.
int cellRowsOf(const PixelPlacement &placement, int cellH);

} // namespace placard::terminal
