// The pixels of a line as a kit draws it (GraphicsKit::drawTo), one rule
// for every kit.
#pragma once

#include <utility>

namespace placard {

// Calls plot(x, y) for each pixel of the line from (x0, y0) to (x1, y1),
// both ends included: Bresenham, always walked from the end with the
// smaller x (then the smaller y), so that a line and its reverse cover the
// same pixels. Strict tests: at a tie the minor axis waits, as in the
// classic decision-variable form.
template <class Plot>
constexpr void walkLine(int x0, int y0, int x1, int y1, Plot plot)
{
	if (x0 > x1 || (x0 == x1 && y0 > y1)) {
		std::swap(x0, x1);
		std::swap(y0, y1);
	}
	const int dx = x1 - x0;
	const int dy = -(y1 > y0 ? y1 - y0 : y0 - y1);
	const int sy = y0 < y1 ? 1 : -1;
	int err = dx + dy;
	for (;;) {
		plot(x0, y0);
		if (x0 == x1 && y0 == y1)
			break;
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
}

} // namespace placard
