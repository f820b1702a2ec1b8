// The kit's modes and the palettes they start with, as a VGA BIOS sets them
// (entries 248 to 255 of the 256-colour modes alternate black and white).
#include "tool/kit_modes.h"

#include <algorithm>

#include "driver/package_format.h"

namespace placard {

namespace {

constexpr std::array<KitMode, 19> MODES = {{
	{4, 320, 200, 4, 8},
	{5, 320, 200, 4, 8},
	{6, 640, 200, 2, 8},
	{13, 320, 200, 16, 8},
	{14, 640, 200, 16, 8},
	{16, 640, 350, 16, 14},
	{17, 640, 480, 2, 16},
	{18, 640, 480, 16, 16},
	{19, 320, 200, 256, 8},
	{20, 320, 200, 256, 8},
	{21, 320, 400, 256, 8},
	{22, 320, 240, 256, 8},
	{23, 320, 480, 256, 8},
	{24, 640, 400, 256, 16},
	{25, 640, 480, 256, 16},
	{26, 800, 600, 256, 16},
	{27, 1024, 768, 256, 16},
	{28, 800, 600, 16, 16},
	{29, 1024, 768, 16, 16},
}};

constexpr std::array<Rgb6, 16> EGA = {{
	{0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
	{21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21},
	{63, 63, 63},
}};

constexpr std::array<uint8_t, 16> GREYS = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The VGA BIOS's 256-colour palette: the EGA colours, a grey ramp, nine
// blocks of 24 hues, and (as the kit sets them) black and white by turns.
std::array<Rgb6, 256> vgaPalette()
{
	std::array<Rgb6, 256> p{};
	std::copy(EGA.begin(), EGA.end(), p.begin());
	for (int i = 0; i < 16; ++i)
		p[16 + i] = {GREYS[i], GREYS[i], GREYS[i]};
	static constexpr uint8_t LEVELS[9][5] = {
		{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
		{0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
		{0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
	};
	static constexpr uint8_t HUES[24][3] = {
		{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
		{4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
		{0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
	};
	for (int block = 0; block < 9; ++block)
		for (int h = 0; h < 24; ++h)
			p[32 + block * 24 + h] = {LEVELS[block][HUES[h][0]], LEVELS[block][HUES[h][1]],
			                          LEVELS[block][HUES[h][2]]};
	for (int i = 248; i < 256; ++i)
		p[i] = (i % 2 == 0) ? Rgb6{0, 0, 0} : Rgb6{63, 63, 63};
	return p;
}

} // namespace

std::span<const KitMode> kitModes()
{
	return MODES;
}

const KitMode *findKitMode(int code)
{
	for (const KitMode &m : kitModes())
		if (m.code == code)
			return &m;
	return nullptr;
}

std::string kitModeList()
{
	return "4, 5, 6, 13, 14 and 16 to 29";
}

int lineHeightOf(int mode)
{
	switch (mode) {
	case 4: case 5: case 6: case 13: case 14: case 19: case 20: case 21: case 22: case 23:
		return 10;
	case 16:
		return 14;
	case 17: case 18: case 24: case 25: case 26: case 27: case 28: case 29:
		return 16;
	default:
		return 0;
	}
}

bool modeTakesPalette(int mode)
{
	return mode >= PALETTE_MIN_MODE;
}

std::array<Rgb6, 256> startPalette(const KitMode &mode)
{
	std::array<Rgb6, 256> p{};
	switch (mode.colors) {
	case 2:
		p[1] = {63, 63, 63};
		break;
	case 4:
		p[1] = {21, 63, 63};
		p[2] = {63, 21, 63};
		p[3] = {63, 63, 63};
		break;
	case 16:
		std::copy(EGA.begin(), EGA.end(), p.begin());
		break;
	default:
		p = vgaPalette();
		break;
	}
	return p;
}

double pixelAspect(const KitMode &mode)
{
	return (4.0 / 3.0) / (static_cast<double>(mode.width) / mode.height);
}

const char *adapterNeeded(int mode)
{
	if (mode == 4 || mode == 5 || mode == 6)
		return "cga";
	if (mode == 13 || mode == 14 || mode == 16)
		return "ega";
	if (mode >= 17 && mode <= 23)
		return "vga";
	return "svga";
}

} // namespace placard
