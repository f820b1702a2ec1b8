// The Package's records, each decoded and encoded here alone, so that the
// player, the authoring tool and the fuzz targets read the same fields.
#pragma once

#include <array>
#include <cstdint>

#include "package/package_format.h"

namespace placard {

struct PictureHeader {
	uint8_t modeCode = 0;
	int16_t pictureWidth = 0;
	int16_t pictureHeight = 0;
	uint8_t paletteCount = 0;
};

using PictureHeaderBytes = std::array<uint8_t, PICTURE_HEADER_SIZE>;

PictureHeader decodePictureHeader(const PictureHeaderBytes &bytes);
PictureHeaderBytes encodePictureHeader(const PictureHeader &header);

struct TextWindowSpec {
	bool framed = false;
	uint8_t helpPlacement = 0; // 0 none, 1 top, 2 bottom; others show no band
	int16_t left = 0;
	int16_t top = 0;
	int16_t right = 0;
	int16_t bottom = 0;
	uint8_t windowColor = 0;
	uint8_t textColor = 0;
	uint8_t helpBandColor = 0;
	uint8_t helpTextColor = 0;
	uint8_t frameColor = 0;
	uint8_t shadowColor = 0;
};

using TextWindowSpecBytes = std::array<uint8_t, TEXT_WINDOW_SPEC_SIZE>;

// Any byte other than 1 in the first place is an unframed window.
TextWindowSpec decodeTextWindowSpec(const TextWindowSpecBytes &bytes);
TextWindowSpecBytes encodeTextWindowSpec(const TextWindowSpec &window);

// The text window's line pitch in a kit mode, from its character cell:
// 10 for 8-pixel cells, else the cell's height. Modes without a text
// window of their own take 16, so that no pitch is ever zero.
uint8_t lineHeightForMode(int mode);

// The lines that the window shows at once, in the presentation's 16-bit
// arithmetic (a window too small for one line gives 0 or less).
int16_t visibleLines(const TextWindowSpec &window, int lineHeight);

} // namespace placard
