// PNG files of the emulated screen, compressed by the back ends' small deflate
// writer: graphics modes as an indexed picture with the mode's palette (one
// byte a pixel), text mode as 8-bit RGB. No file or operating system calls,
// so every platform's build can use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pc/screen.h"

namespace placard {

// The PNG file of the screen, showing exactly the colours that
// renderScreen gives (text mode with blinking characters shown). Empty
// when it cannot be made (no memory for it).
std::string encodeScreenPng(const Screen &screen);

// An indexed PNG: `indices` holds width x height palette indices, row by
// row; `palette` (1 to 256 entries, 0x00RRGGBB) gives their colours.
// Empty when the sizes do not fit.
std::string encodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                             std::span<const uint32_t> palette);

// An 8-bit RGB PNG of width x height pixels 0x00RRGGBB.
std::string encodeRgbPng(int width, int height, std::span<const uint32_t> pixels);

} // namespace placard
