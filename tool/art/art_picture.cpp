// Art files for the picture: read, played onto cells and drawn.
#include "tool/art/art_picture.h"

#include "display/screen_image.h"
#include "pc/palettes.h"
#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"

namespace placard {

namespace {

// Far more than any art of the scene: a screen of 80 x 25 cells is 4000
// bytes with every cell in its own colours.
constexpr std::size_t ART_READ_LIMIT = std::size_t(16) << 20;
constexpr int WIDEST_ART = 1000;

} // namespace

ArtFile loadArtFile(const std::string &path, std::optional<int> top, const WarningSink &warn)
{
	const std::string file = readTextFile(path, ART_READ_LIMIT);
	const std::optional<SauceRecord> sauce = readSauce(file);
	std::string_view text(file);
	int columns = TEXT_COLUMNS;
	ArtFile art;
	if (sauce) {
		text = text.substr(0, sauce->textEnd);
		if (sauce->width > 0 && sauce->width <= WIDEST_ART)
			columns = sauce->width;
		else if (sauce->width > WIDEST_ART)
			warn(shown(path) + ": its SAUCE record says " + std::to_string(sauce->width) +
			     " columns, more than the " + std::to_string(WIDEST_ART) +
			     " that placard draws; taking 80");
		art.iceColors = sauce->iceColors;
		art.cellWidth = sauce->letterSpacing == 9 ? 9 : 8;
	}
	const TextArt cells = interpretArt(text, columns);
	art.rows = cells.rows;
	if (cells.cut)
		warn(shown(path) + ": the art goes on below row " + std::to_string(ART_MAX_ROWS) +
		     "; the rows below it are left out");
	const int first = top.value_or(1);
	if (first < 1 || (first > 1 && first > cells.rows))
		throw UsageError("--art-top " + std::to_string(first) + ": " + path + " has rows 1 to " +
		                 std::to_string(std::max(cells.rows, 1)));
	ArtDrawing drawing;
	drawing.top = first - 1;
	drawing.cellWidth = art.cellWidth;
	drawing.iceColors = art.iceColors;
	art.picture = drawArt(cells, drawing);
	const int last = first - 1 + art.picture.height / 16;
	if (cells.rows > TEXT_ROWS || first > 1)
		warn(shown(path) + ": the art is " + std::to_string(cells.rows) +
		     (cells.rows == 1 ? " row" : " rows") + " high, taller than the screen's " +
		     std::to_string(TEXT_ROWS) + "; the picture shows rows " + std::to_string(first) +
		     " to " + std::to_string(last) + " (--art-top N starts at row N)");
	if (cells.blinking > 0 && !art.iceColors)
		warn(shown(path) + ": " + std::to_string(cells.blinking) +
		     (cells.blinking == 1 ? " cell blinks" : " cells blink") +
		     " in text mode; the picture shows them steady, as the text is shown half the time "
		     "(a SAUCE record with iCE colours makes bit 7 a bright background)");
	return art;
}

RgbImage artAsRgb(const ArtPicture &picture)
{
	RgbImage image;
	image.width = picture.width;
	image.height = picture.height;
	image.rgb.resize(picture.pixels.size() * 3);
	for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
		const Rgb6 &c = egaColors()[picture.pixels[i] & 15];
		image.rgb[i * 3] = widenLevel(c.r);
		image.rgb[i * 3 + 1] = widenLevel(c.g);
		image.rgb[i * 3 + 2] = widenLevel(c.b);
	}
	return image;
}

} // namespace placard
