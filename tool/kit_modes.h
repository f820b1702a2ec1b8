// The graphics kit's video modes as the authoring tool sees them: screen
// size, colours, text line height and the palette each mode starts with.
#pragma once

#include <array>
#include <span>
#include <string>

#include "platform/screen.h"

namespace placard {

struct KitMode {
	int code = 0;
	int width = 0;
	int height = 0;
	int colors = 0;
	int cellHeight = 0; // the hardware font's cell height in this mode
};

std::span<const KitMode> kitModes();
// Null when `code` is not one of the kit's modes.
const KitMode *findKitMode(int code);
// "4, 5, 6, 13, 14 and 16 to 29"
std::string kitModeList();

// The text window's line pitch in this mode; 0 where it is not defined.
int lineHeightOf(int mode);

// True when a Package can set this mode's palette (modes 18 and up).
bool modeTakesPalette(int mode);

// What each pixel value shows right after the mode has been set; entries at
// or above the mode's colour count are black.
std::array<Rgb6, 256> startPalette(const KitMode &mode);

// Width over height of one pixel of this mode on a 4:3 monitor.
double pixelAspect(const KitMode &mode);

// The adapter that a mode needs at least: "cga", "ega", "vga" or "svga".
const char *adapterNeeded(int mode);

// The colours a mode shows: "fixed: the 16 EGA colours", "own palette, 256
// entries", ...
std::string paletteKind(const KitMode &mode);

// The table of `placard modes`: every mode with its number, size, colours,
// palette and the adapters that show it.
std::string describeModes();

} // namespace placard
