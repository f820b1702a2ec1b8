// The kit's video modes: size, colour count, text cell height and the least
// adapter that shows each. The kit, the settings and the authoring tool all
// read this one table.
#pragma once

#include <array>

namespace placard {

// In the order of what they show: each adapter shows the modes of those
// before it.
enum class Adapter { Cga, Ega, Vga, Svga };

constexpr int TEXT_MODE = 3;

struct KitMode {
	int code = 0;
	int width = 0;
	int height = 0;
	int colors = 0;
	int cellHeight = 0;             // the hardware font's cell height in this mode
	Adapter adapter = Adapter::Cga; // the least adapter with this mode
};

constexpr std::array<KitMode, 19> GRAPHICS_MODES = {{
    {4, 320, 200, 4, 8, Adapter::Cga},       {5, 320, 200, 4, 8, Adapter::Cga},
    {6, 640, 200, 2, 8, Adapter::Cga},       {13, 320, 200, 16, 8, Adapter::Ega},
    {14, 640, 200, 16, 8, Adapter::Ega},     {16, 640, 350, 16, 14, Adapter::Ega},
    {17, 640, 480, 2, 16, Adapter::Vga},     {18, 640, 480, 16, 16, Adapter::Vga},
    {19, 320, 200, 256, 8, Adapter::Vga},    {20, 320, 200, 256, 8, Adapter::Vga},
    {21, 320, 400, 256, 8, Adapter::Vga},    {22, 320, 240, 256, 8, Adapter::Vga},
    {23, 320, 480, 256, 8, Adapter::Vga},    {24, 640, 400, 256, 16, Adapter::Svga},
    {25, 640, 480, 256, 16, Adapter::Svga},  {26, 800, 600, 256, 16, Adapter::Svga},
    {27, 1024, 768, 256, 16, Adapter::Svga}, {28, 800, 600, 16, 16, Adapter::Svga},
    {29, 1024, 768, 16, 16, Adapter::Svga},
}};

// The graphics mode with this number, or null.
constexpr const KitMode *findKitMode(int code)
{
	for (const auto &m : GRAPHICS_MODES)
		if (m.code == code)
			return &m;
	return nullptr;
}

// Every adapter shows text mode 3, and the graphics modes from its own
// level down.
constexpr bool adapterHasMode(Adapter adapter, int mode)
{
	if (mode == TEXT_MODE)
		return true;
	const KitMode *m = findKitMode(mode);
	return m != nullptr && m->adapter <= adapter;
}

} // namespace placard
