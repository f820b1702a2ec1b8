// The starting palettes of the emulated adapter's modes.
#include "pc/palettes.h"

#include <cstddef>
#include <cstdint>

namespace placard {

namespace {

constexpr std::array<Rgb6, 16> EGA_COLORS = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<uint8_t, 16> GREYS = {0,  5,  8,  11, 14, 17, 20, 24,
                                           28, 32, 36, 40, 45, 50, 56, 63};

// The nine hue blocks: for each, the five levels from darkest to brightest.
constexpr std::array<std::array<uint8_t, 5>, 9> HUE_LEVELS = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// The walk round the colour wheel within a block, as level indices of red,
// green and blue: blue to magenta to red to yellow to green to cyan and back
// towards blue.
constexpr std::array<std::array<uint8_t, 3>, 24> HUE_STEPS = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

constexpr std::array<Rgb6, 256> makeVgaDefault()
{
	std::array<Rgb6, 256> p{};
	for (size_t i = 0; i < 16; ++i) {
		p[i] = EGA_COLORS[i];
		p[16 + i] = {GREYS[i], GREYS[i], GREYS[i]};
	}
	for (size_t block = 0; block < HUE_LEVELS.size(); ++block) {
		const auto &levels = HUE_LEVELS[block];
		for (size_t step = 0; step < HUE_STEPS.size(); ++step) {
			const auto &s = HUE_STEPS[step];
			p[32 + block * 24 + step] = {levels[s[0]], levels[s[1]], levels[s[2]]};
		}
	}
	// A VGA BIOS leaves 248 to 255 black; the kit this emulates starts them
	// alternating black and white.
	for (size_t i = 248; i < 256; ++i)
		p[i] = (i % 2 == 0) ? Rgb6{0, 0, 0} : Rgb6{63, 63, 63};
	return p;
}

constexpr std::array<Rgb6, 256> VGA_DEFAULT = makeVgaDefault();

} // namespace

const std::array<Rgb6, 16> &egaColors()
{
	return EGA_COLORS;
}

const std::array<Rgb6, 256> &vgaDefaultPalette()
{
	return VGA_DEFAULT;
}

std::array<Rgb6, 256> startingPalette(int colorCount)
{
	std::array<Rgb6, 256> p{};
	switch (colorCount) {
	case 2:
		p[1] = {63, 63, 63};
		break;
	case 4:
		// What a VGA shows for the CGA's palette 1 in high intensity.
		p[1] = {21, 63, 63};
		p[2] = {63, 21, 63};
		p[3] = {63, 63, 63};
		break;
	case 256:
		p = VGA_DEFAULT;
		break;
	default:
		for (size_t i = 0; i < EGA_COLORS.size(); ++i)
			p[i] = EGA_COLORS[i];
		break;
	}
	return p;
}

} // namespace placard
