// The colours a PC adapter starts its modes with: the CGA and EGA sets and
// the VGA's default 256-colour DAC, as 6-bit levels.
#pragma once

#include <array>

#include "pc/screen.h"

namespace placard {

// The 16 colours of EGA graphics and of colour text mode.
const std::array<Rgb6, 16> &egaColors();

// The VGA BIOS default DAC: the EGA colours, 16 greys, nine blocks of 24
// hues; entries 248 to 255 alternate black and white (248 black).
const std::array<Rgb6, 256> &vgaDefaultPalette();

// The palette a mode with this many colours (2, 4, 16 or 256) starts with;
// entries at or above the colour count are black.
std::array<Rgb6, 256> startingPalette(int colorCount);

} // namespace placard
