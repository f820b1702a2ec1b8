// The text window's layout: the help band and its line, the window with its
// frame and shadow, the line height and the place of each visible line.
#pragma once

#include <cstdint>

namespace placard {

struct Presentation;

struct LineSlot {
	int16_t minx = 0;
	int16_t maxx = 0;
	int16_t miny = 0;
	int16_t maxy = 0;
	int16_t textX = 0; // text origin: lower-left pixel of the first cell
	int16_t textY = 0;
	bool operator==(const LineSlot &) const = default;
};

extern const char HELP_SHORT[];
extern const char HELP_LONG[];

void drawTextWindow(Presentation &p);
LineSlot lineSlot(const Presentation &p, int i);

} // namespace placard
