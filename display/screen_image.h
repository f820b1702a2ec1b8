// Turning the emulated screen into RGB pixels as a PC monitor shows them:
// graphics modes pixel for pixel, text mode from the 8 x 16 glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/screen.h"

namespace placard {

// 8-bit RGB, 0x00RRGGBB.
struct ScreenImage {
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;
};

struct TextRenderOptions {
	int cellWidth = 8;    // 8, or 9 as a VGA shows text (line drawing C0h-DFh repeat column 8)
	bool blinkOn = true;  // phase of attribute bit 7: false hides blinking characters
	bool cursorOn = true; // phase of the cursor's blink (a hidden cursor is never drawn)
	// Attribute bit 7 as a bright background instead of blink, as the VGA
	// shows text with blinking switched off (the scene's "iCE colours").
	bool brightBackgrounds = false;
	int cellHeight = 16; // the font's lines: 16 (VGA), 14 (EGA) or 8 (the 50-line font)
};

// A 6-bit DAC level widened to 8 bits: 0 to 0, 63 to 255.
constexpr uint8_t widenLevel(uint8_t v)
{
	return static_cast<uint8_t>((v << 2) | (v >> 4));
}

uint32_t rgbOf(const Rgb6 &c);

// A graphics screen's width x height pixels into `out`, each through
// `colours` (its palette in the caller's pixel format); where the screen
// holds fewer pixels than that, colour 0.
void mapGraphics(const Screen &screen, const std::array<uint32_t, 256> &colours, uint32_t *out);

void renderScreen(const Screen &screen, ScreenImage &image, const TextRenderOptions &options = {});

} // namespace placard
