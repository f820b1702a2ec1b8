// The text viewer: pages of the document in the window, scrolled with the
// keys and the mouse until Esc or the right button.
#pragma once

#include <cstdint>

namespace placard {

struct Presentation;

constexpr uint8_t NO_KEY = 255;
constexpr int MOUSE_BAND = 4;

void runTextViewer(Presentation &p);
void drawPage(Presentation &p);
void waitForInput(Presentation &p);

} // namespace placard
