// How the pixel rows of a graphics screen fall on the terminal's half rows
// when text is laid over the picture. Lines of text drawn on a common grid
// (a document's window: lines one cell height apart, blank ones between)
// go on rows at one whole pitch, every line a row of its own; the picture
// between such runs of lines takes the half rows that are left, scaled
// evenly. Scaling the pixel rows alone would put a 16-pixel line pitch on
// 1.6 or 1.67 rows, so that some lines got a blank row above them and
// their neighbours did not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/text_finder.h"

namespace placard::terminal {

// The source pixels [first, last) that destination cell i of n covers
// when `size` pixels are scaled to n cells: the cells split the pixels
// between them, each taking at least one.
struct Span {
	int first = 0;
	int last = 0;
	bool operator==(const Span &) const = default;
};
Span sourceSpan(int i, int n, int size);

struct RowLayout {
	// The pixel rows each half row of the picture shows, from the top.
	std::vector<Span> halfRows;
	// The frame row of each line of text; -1 for a line left out (no room).
	std::vector<int> textRows;
	// The rows from one line slot of a run to the next (0: the lines did not
	// fit at a pitch, and the rows follow the pixels).
	int pitch = 0;
};

// Where the picture goes: from frame row `top`, `halfRows` half rows high,
// in a frame of `frameRows` rows.
struct RowArea {
	int top = 0;
	int halfRows = 0;
	int frameRows = 0;
};

// The layout of a width x height screen of `pixels` in `area`, with `texts`
// found in it, drawn in cells `cellHeight` high. Lines whose tops are whole
// cells apart make a run, which reaches on over the slots above and below
// it that are plain paper at the run's edges (the rest of its window); a
// run's slots all get `pitch` rows, the whole pitch nearest the picture's
// own that fits. Where no pitch fits, the pixel rows are scaled evenly and
// every line goes on the row where its middle falls, moved down or up as
// little as needed for a row of its own (lines beyond the frame's rows are
// left out).
RowLayout layOutRows(const std::vector<FoundText> &texts, int cellHeight, const uint8_t *pixels,
                     int width, int height, const RowArea &area);

} // namespace placard::terminal
