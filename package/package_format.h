// The byte layout of a Package: the codes and records that the presentation
// reads behind the player, and the limits a Package must keep.
//
// PictureHeader (6 bytes): modeCode, pictureWidth (2), pictureHeight (2),
// paletteCount; 16-bit values high byte first. The palette follows only
// when paletteCount >= 15 and the mode in force is 18 or more: then
// (paletteCount + 1) RGB triples of 6-bit levels. Then the PictureRows as
// (colour, run) pairs, a SectionCode, and what it announces:
//   2: TextWindowSpec (16 bytes), DocumentText up to END_OF_TEXT, a second
//      SectionCode; if that is 1, a TextPage follows.
//   1: a TextPage (background, text colour, text up to END_OF_TEXT).
//   anything else: nothing more.
#pragma once

#include <cstdint>

namespace placard {

constexpr uint8_t END_OF_TEXT = 26;
constexpr uint8_t SECTION_TEXT_PAGE = 1;
constexpr uint8_t SECTION_TEXT_WINDOW = 2;

constexpr int PICTURE_HEADER_SIZE = 6;
constexpr int TEXT_WINDOW_SPEC_SIZE = 16;
constexpr int PALETTE_MIN_COUNT = 15; // paletteCount from which a palette is present
constexpr int PALETTE_MIN_MODE = 18;  // kit mode from which a palette is present

constexpr uint32_t BLOCK_SIZE = 41000;      // bytes that one buffer fill asks for
constexpr uint32_t BUFFER_CAPACITY = 47194; // size of the block buffer
constexpr int LINE_LIMIT = 128;             // characters of one display line

constexpr int MAX_SVGA_MODE = 29;
constexpr int FIRST_SVGA_MODE = 24;

// True when a Package with this paletteCount, shown in this kit mode,
// carries palette bytes.
constexpr bool packageHasPalette(int paletteCount, int mode)
{
	return paletteCount >= PALETTE_MIN_COUNT && mode >= PALETTE_MIN_MODE;
}

} // namespace placard
