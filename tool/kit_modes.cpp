// The kit's modes as the authoring tool needs them.
#include "tool/kit_modes.h"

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

} // namespace placard
