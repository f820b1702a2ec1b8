// The kit's modes as the authoring tool needs them.
#include "tool/kit_modes.h"


#include "driver/package_format.h"
#include "platform/palettes.h"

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
	return startingPalette(mode.colors);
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
