// Screens made by hand for the tests of what shows them: the snapshot files,
// the pictures and the terminal's frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/screen.h"

namespace placard::test {

// A screen in graphics mode `mode` of this size and colour count, every
// pixel `fill`, the palette all black.
inline Screen graphicsScreen(int mode, int width, int height, int colors, uint8_t fill = 0)
{
	Screen s;
	s.kind = ScreenKind::Graphics;
	s.mode = mode;
	s.width = width;
	s.height = height;
	s.colorCount = colors;
	s.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
	return s;
}

} // namespace placard::test
