// The line cursor: walks the DocumentText in the block buffer line by line,
// moving the stream's readPosition and building the display line.
#pragma once

#include <cstdint>

namespace placard {

struct Presentation;

constexpr int TAB_SPACES = 5; // a tab always adds five spaces

void skipLineBreak(Presentation &p);
void assembleLine(Presentation &p);
void nextLine(Presentation &p);
void previousLine(Presentation &p);

} // namespace placard
