// Matching drawn cells against the font.
#include "support/screen_text.h"

#include <array>

#include "pc/font.h"

namespace placard::test {

std::string readDrawnText(const Snapshot &snap, int x, int y, int cellHeight, uint8_t color,
                          int maxChars)
{
	std::string text;
	for (int c = 0; c < maxChars; ++c) {
		const int cellX = x + 8 * c;
		if (cellX + 8 > snap.width)
			break;
		// Sixteen rows are the room there is, so `cellHeight` must not exceed 16.
		std::array<uint8_t, 16> rows{};
		bool any = false;
		for (int r = 0; r < cellHeight; ++r) {
			// `y` is the bottom row of the cell: with a height of 16 and y 100, r runs from pixel
			// row 85 down to 100. The leftmost pixel becomes bit 0x80.
			const int py = y - (cellHeight - 1) + r;
			uint8_t bits = 0;
			for (int b = 0; b < 8; ++b) {
				if (py >= 0 && py < snap.height && snap.pixel(cellX + b, py) == color)
					bits = static_cast<uint8_t>(bits | (0x80 >> b));
			}
			rows[static_cast<size_t>(r)] = bits;
			any = any || bits != 0;
		}
		if (!any) {
			text += ' ';
			continue;
		}
		char found = '?';
		// The lowest code wins when two glyphs have the same rows. Blank cells never get here, as
		// they became spaces above.
		for (int code = 1; code < 256; ++code) {
			const uint8_t *glyph = glyphRows(cellHeight, static_cast<uint8_t>(code));
			bool same = true;
			for (int r = 0; r < cellHeight && same; ++r)
				same = glyph[r] == rows[static_cast<size_t>(r)];
			if (same) {
				found = static_cast<char>(code);
				break;
			}
		}
		text += found;
	}
	while (!text.empty() && text.back() == ' ')
		text.pop_back();
	return text;
}

} // namespace placard::test
