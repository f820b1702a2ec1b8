// Building the terminal's cell frame from the emulated screen: the text
// screen cell for cell, a graphics screen scaled down into half blocks with
// the text found in it laid over as characters, and the message for a
// terminal that is too small.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/terminal/private/cell_frame.h"
#include "display/terminal/private/row_layout.h"
#include "display/text_finder.h"
#include "pc/screen.h"

namespace placard::terminal {

constexpr char32_t UPPER_HALF_BLOCK = U'\u2580';

// Where a graphics screen goes on the terminal: cells from (left, top),
// `cols` wide and `halfRows` half cells high (the last row may hold only
// its upper half).
struct PictureArea {
	int left = 0;
	int top = 0;
	int cols = 0;
	int halfRows = 0;
	bool operator==(const PictureArea &) const = default;
};

// The largest area of `aspect` (width / height) that fits a cols x rows
// terminal, centred; a half cell counts as square.
PictureArea fitPicture(int cols, int rows, double aspect);

// The PC text screen, 80 x 25, centred in the frame. A frame of fewer
// rows leaves out the rows of nothing but blanks on one background nearest
// the bottom, as many as it lacks; where there are not that many, it shows
// the screen's first rows. False when a row with something on it is left
// out.
bool buildTextFrame(const Screen &screen, CellFrame &frame);

// A graphics screen in `area`, each half cell the mean colour of the pixels
// it covers (laid out by layOutRows), with `texts` laid over it. `palette`
// holds the colour of each pixel value. Returns the layout.
RowLayout buildGraphicsFrame(const Screen &screen, const std::array<uint32_t, 256> &palette,
                             const PictureArea &area, const std::vector<FoundText> &texts,
                             int cellHeight, CellFrame &frame);

// Where the lines of text go on the terminal: on the rows of `layout`, and
// within the terminal's width; lines that share a row keep their order.
struct PlacedText {
	int col = 0;
	int row = 0;
	size_t index = 0; // into the lines
	bool operator==(const PlacedText &) const = default;
};
std::vector<PlacedText> placeTexts(const std::vector<FoundText> &texts, const RowLayout &layout,
                                   int screenWidth, const PictureArea &area, int frameCols);

// The area made wide enough, as far as the terminal's `cols` allow, for
// every line of text to show a character a column within the picture's
// columns (a slightly wider picture, rather than text beyond its edges).
PictureArea widenForText(PictureArea area, const std::vector<FoundText> &texts, int screenWidth,
                         int cols);

// The column of each character of a line placed from `startCol`.
std::vector<int> characterColumns(const FoundText &text, int startCol, const PictureArea &area,
                                  int screenWidth);

// The message shown while the terminal is smaller than `needCols` x
// `needRows`.
void buildTooSmallFrame(int cols, int rows, int needCols, int needRows, CellFrame &frame);

} // namespace placard::terminal
