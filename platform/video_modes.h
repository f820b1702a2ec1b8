// The emulated adapter's video modes: size, colour count, text cell height
// and the least adapter that has each.
#pragma once

#include <array>

#include "platform/settings.h"

namespace placard {

constexpr int TEXT_MODE = 3;

struct ModeInfo {
	int mode = 0;
	int width = 0;
	int height = 0;
	int colorCount = 0;
	int cellHeight = 0;
	Adapter adapter = Adapter::Cga; // the least adapter with this mode
};

constexpr std::array<ModeInfo, 19> GRAPHICS_MODES = {{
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
constexpr const ModeInfo *findGraphicsMode(int mode)
{
	for (const auto &m : GRAPHICS_MODES)
		if (m.mode == mode)
			return &m;
	return nullptr;
}

} // namespace placard
