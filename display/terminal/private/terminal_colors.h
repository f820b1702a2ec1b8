// Colours on a text terminal: how many it has, the nearest of its 16 or
// 256, and the SGR parameters that select them.
#pragma once

#include <cstdint>
#include <string>

namespace placard::terminal {

enum class ColorDepth { Ansi16, Indexed256, TrueColor };

// 0x00RRGGBB, or this for the terminal's own default colour.
constexpr uint32_t DEFAULT_COLOR = 0xff000000u;

// COLORTERM "truecolor" or "24bit" (or a TERM such as xterm-direct):
// 24-bit colour; a TERM naming 256 colours: the xterm 256; else the 16 ANSI
// colours. Null means unset.
ColorDepth colorDepthFor(const char *colorterm, const char *term);

// The ANSI colour number (0 to 15: black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones) of the PC colour `pc` (0 to
// 15: black, blue, green, cyan, red, magenta, brown, light grey, ...).
int ansiOfPcColor(int pc);

// The ANSI colour nearest to `rgb`, the 16 taken as the PC shows them.
int nearestAnsi16(uint32_t rgb);
// The colour of the xterm 256 (16 to 255: the 6 x 6 x 6 cube and the
// greys) nearest to `rgb`.
int nearestIndexed256(uint32_t rgb);

// Appends the SGR parameters (without ESC [ and m) that set the foreground
// or background to `rgb` at this depth.
void appendSgrColor(std::string &out, ColorDepth depth, uint32_t rgb, bool background);

} // namespace placard::terminal
