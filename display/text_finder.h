// Finding the text that the kit's font drew into a graphics screen (the
// help line, the document's lines), so that a terminal, too coarse to show
// the glyphs as pixels, can show them as characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace placard::terminal {

// The 8-pixel-wide glyphs of one font, one byte a row, bit 7 leftmost.
struct GlyphFont {
	int cellHeight = 16; // 1 to 16 rows
	std::array<std::array<uint8_t, 16>, 256> rows{};
};

// The kit's own font for text cells `cellHeight` high (8, 14 or 16; any
// other height gets the 16-row font).
GlyphFont kitFont(int cellHeight);

// A line of text found in the pixels: glyph cells 8 pixels apart from
// (x, top), each drawn in `ink` on a cell of `paper` (pixel values).
// Spaces between the glyphs are cells of plain paper.
struct FoundText {
	int x = 0;
	int top = 0;
	std::vector<uint8_t> text; // code page 437
	uint8_t ink = 0;
	uint8_t paper = 0;
	bool operator==(const FoundText &) const = default;
};

class TextFinder {
public:
	explicit TextFinder(const GlyphFont &font);

	// The lines of text in a width x height screen of pixel values, from
	// the top. A cell counts as a glyph only where its pixels are exactly
	// the glyph in one colour on one other; a line counts only when it
	// has a letter or a digit, so lines and patterns of a picture that
	// happen to look like box drawing or punctuation stay picture.
	std::vector<FoundText> find(const std::vector<uint8_t> &pixels, int width, int height) const;

	int cellHeight() const { return cellHeight_; }

private:
	struct Key {
		uint64_t low = 0;
		uint64_t high = 0;
		auto operator<=>(const Key &) const = default;
	};
	struct Glyph {
		Key key;
		uint8_t code = 0;
	};

	// The code whose bitmap is `key`, or -1.
	int glyphCode(const Key &key) const;

	int cellHeight_ = 16;
	// The font's bitmaps in the order of their keys, one code each.
	std::vector<Glyph> glyphs_;
	// For each row of the cell, which bit patterns some glyph has there.
	std::array<std::array<bool, 256>, 16> rowPatterns_{};
};

} // namespace placard::terminal
