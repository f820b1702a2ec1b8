// Terminal colour depth and the nearest terminal colour of an RGB value.
#include "display/terminal/private/terminal_colors.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace placard::terminal {

namespace {

// The PC's 16 colours, 8-bit, in PC order.
constexpr std::array<uint32_t, 16> PC_COLORS = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
};

// The steps are uneven (95 first, then 40 each), so the nearest level has to be searched for, not
// divided out.
constexpr std::array<int, 6> CUBE_LEVELS = {0, 95, 135, 175, 215, 255};

int red(uint32_t c)
{
	return static_cast<int>((c >> 16) & 0xff);
}
int green(uint32_t c)
{
	return static_cast<int>((c >> 8) & 0xff);
}
int blue(uint32_t c)
{
	return static_cast<int>(c & 0xff);
}

// Squared distance, green weighted most and blue least, as the eye does.
int distance(int r1, int g1, int b1, int r2, int g2, int b2)
{
	const int dr = r1 - r2;
	const int dg = g1 - g2;
	const int db = b1 - b2;
	// No square root, since distances are only compared; the largest, 9 * 255 * 255 = 585225, fits
	// an int.
	return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int distance(uint32_t a, uint32_t b)
{
	return distance(red(a), green(a), blue(a), red(b), green(b), blue(b));
}

// Returns the index (0 to 5), not the level. A tie keeps the lower level: 115 is 20 from both 95
// and 135 and gives 1.
int nearestCubeLevel(int v)
{
	size_t best = 0;
	for (size_t i = 1; i < CUBE_LEVELS.size(); ++i)
		if (std::abs(CUBE_LEVELS[i] - v) < std::abs(CUBE_LEVELS[best] - v))
			best = i;
	return static_cast<int>(best);
}

// Null text contains nothing, so an unset TERM falls through to the 16 colours.
bool contains(const char *text, const char *part)
{
	return text != nullptr && std::strstr(text, part) != nullptr;
}

} // namespace

ColorDepth colorDepthFor(const char *colorterm, const char *term)
{
	if (colorterm != nullptr &&
	    (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
		return ColorDepth::TrueColor;
	if (contains(term, "-direct"))
		return ColorDepth::TrueColor;
	if (contains(term, "256color"))
		return ColorDepth::Indexed256;
	return ColorDepth::Ansi16;
}

int ansiOfPcColor(int pc)
{
	// The PC counts blue, green, red from bit 0; ANSI red, green, blue.
	return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

int nearestAnsi16(uint32_t rgb)
{
	int best = 0;
	int bestDistance = std::numeric_limits<int>::max();
	for (int pc = 0; pc < 16; ++pc) {
		const int d = distance(rgb, PC_COLORS[static_cast<size_t>(pc)]);
		// On a tie the lower PC number stays.
		if (d < bestDistance) {
			bestDistance = d;
			best = pc;
		}
	}
	// The search ran in PC order, so the winner still needs its ANSI number.
	return ansiOfPcColor(best);
}

int nearestIndexed256(uint32_t rgb)
{
	const int r = red(rgb);
	const int g = green(rgb);
	const int b = blue(rgb);
	// Each channel can be searched alone because the distance is a sum of one term per channel.
	const int ri = nearestCubeLevel(r);
	const int gi = nearestCubeLevel(g);
	const int bi = nearestCubeLevel(b);
	const int cubeDistance =
	    distance(r, g, b, CUBE_LEVELS[static_cast<size_t>(ri)],
	             CUBE_LEVELS[static_cast<size_t>(gi)], CUBE_LEVELS[static_cast<size_t>(bi)]);
	// Greys 232 to 255 are 8, 18, ..., 238.
	const int mean = (r + g + b) / 3;
	// Rounds to the nearest grey: a mean of 128 gives 125 / 10 = 12, grey 128. A mean of 255 gives
	// 25, held to 23.
	int greyIndex = (mean - 8 + 5) / 10;
	greyIndex = greyIndex < 0 ? 0 : (greyIndex > 23 ? 23 : greyIndex);
	const int grey = 8 + 10 * greyIndex;
	const int greyDistance = distance(r, g, b, grey, grey, grey);
	// A tie goes to the cube. For 0x808080 the grey is exact and the cube's 135 is not, so the
	// result is 244.
	if (greyDistance < cubeDistance)
		return 232 + greyIndex;
	// Red counts most: 0xff8700 has levels 5, 2, 0 and gives 16 + 180 + 12 = 208.
	return 16 + 36 * ri + 6 * gi + bi;
}

void appendSgrColor(std::string &out, ColorDepth depth, uint32_t rgb, bool background)
{
	// Has to come first: the channel helpers mask off the top byte, so the default would otherwise
	// come out as black.
	if (rgb == DEFAULT_COLOR) {
		out += background ? "49" : "39";
		return;
	}
	switch (depth) {
	case ColorDepth::TrueColor:
		out += background ? "48;2;" : "38;2;";
		out += std::to_string(red(rgb));
		out += ';';
		out += std::to_string(green(rgb));
		out += ';';
		out += std::to_string(blue(rgb));
		return;
	case ColorDepth::Indexed256:
		out += background ? "48;5;" : "38;5;";
		out += std::to_string(nearestIndexed256(rgb));
		return;
	case ColorDepth::Ansi16: {
		const int ansi = nearestAnsi16(rgb);
		// Bright colours have their own bases: ANSI 12 as a background is 100 + 4 = 104.
		const int base = ansi < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
		out += std::to_string(base + (ansi & 7));
		return;
	}
	}
}

} // namespace placard::terminal
