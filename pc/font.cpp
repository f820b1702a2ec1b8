// The glyph tables by cell height.
#include "pc/font.h"

#include "pc/private/font_data.h"

namespace placard {

const uint8_t *glyphRows(int cellHeight, uint8_t code)
{
	switch (cellHeight) {
	case 8:
		return fontdata::FONT_8X8 + code * 8;
	case 14:
		return fontdata::FONT_8X14 + code * 14;
	default:
		return fontdata::FONT_8X16 + code * 16;
	}
}

} // namespace placard
