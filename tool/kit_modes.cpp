// The kit's modes as the authoring tool needs them.
#include "tool/kit_modes.h"

#include <cstdio>

#include "package/package_format.h"
#include "package/package_records.h"
#include "platform/palettes.h"
#include "platform/video_modes.h"

namespace placard {

namespace {

// The tool's view of the kit's own mode table.
constexpr auto MODES = [] {
	std::array<KitMode, GRAPHICS_MODES.size()> modes{};
	for (size_t i = 0; i < GRAPHICS_MODES.size(); ++i) {
		const ModeInfo &m = GRAPHICS_MODES[i];
		modes[i] = KitMode{m.mode, m.width, m.height, m.colorCount, m.cellHeight};
	}
	return modes;
}();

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
	return findGraphicsMode(mode) ? lineHeightForMode(mode) : 0;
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
	const ModeInfo *m = findGraphicsMode(mode);
	switch (m ? m->adapter : Adapter::Svga) {
	case Adapter::Cga:
		return "cga";
	case Adapter::Ega:
		return "ega";
	case Adapter::Vga:
		return "vga";
	case Adapter::Svga:
		break;
	}
	return "svga";
}

std::string paletteKind(const KitMode &mode)
{
	if (modeTakesPalette(mode.code))
		return "own palette, " + std::to_string(mode.colors) + " entries";
	if (mode.colors == 2)
		return "fixed: black and white";
	if (mode.colors == 4)
		return "fixed: black, light cyan, light magenta, white";
	return "fixed: the 16 EGA colours";
}

std::string describeModes()
{
	static constexpr const char *ADAPTERS[] = {"cga", "ega", "vga", "svga"};
	std::string out = "mode  screen       colours  palette                                         "
	                  "adapters\n";
	for (const KitMode &m : kitModes()) {
		const std::string needed = adapterNeeded(m.code);
		std::string adapters;
		bool on = false;
		for (const char *a : ADAPTERS) {
			on = on || needed == a;
			if (on)
				adapters += (adapters.empty() ? "" : " ") + std::string(a);
		}
		char line[200];
		std::snprintf(line, sizeof line, "%4d  %4d x %-4d %8d  %-46s  %s\n", m.code, m.width,
		              m.height, m.colors, paletteKind(m).c_str(), adapters.c_str());
		out += line;
	}
	return out;
}

} // namespace placard
