// What the authoring tool needs to know of the kit's video modes, all read
// from the kit's own table (platform/video_modes.h): the lists for messages
// and help, the line height, the palette each mode starts with, the aspect.
#pragma once

#include <array>
#include <string>

#include "pc/screen.h"
#include "platform/video_modes.h"

namespace placard {

// "4, 5, 6, 13, 14 and 16 to 29"
std::string kitModeList();
// Every mode with its size and colours, for the help: "Modes: 4, 5 (320 x
// 200, 4 colours), 6 (640 x 200, 2), ...", over a few lines.
std::string kitModeSummary();

// The text window's line pitch in this mode; 0 where it is not defined.
int lineHeightOf(int mode);

// True when a Package can set this mode's palette (modes 18 and up).
bool modeTakesPalette(int mode);

// What each pixel value shows right after the mode has been set; entries at
// or above the mode's colour count are black.
std::array<Rgb6, 256> startPalette(const KitMode &mode);

// Width over height of one pixel of this mode on a 4:3 monitor.
double pixelAspect(const KitMode &mode);

// The adapter that a mode needs at least, by its setting's name (adapterName).
const char *adapterNeeded(int mode);

// The colours a mode shows: "fixed: the 16 EGA colours", "own palette, 256
// entries", ...
std::string paletteKind(const KitMode &mode);

// The mode that --mode names: a kit mode number in decimal, or a BIOS mode
// number in hexadecimal ("13h", "0x13") where a kit mode has one; `note`
// then says which kit mode it is. Throws UsageError for anything else.
int parseModeArgument(const std::string &text, std::string &note);

// The table of `placard modes`: every mode with its number, size, colours,
// palette and the adapters that show it.
std::string describeModes();

} // namespace placard
