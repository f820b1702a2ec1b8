// Art files for the picture: read, played onto cells and drawn.
#include "tool/art/art_picture.h"

#include <algorithm>
#include <string_view>

#include "display/screen_image.h"
#include "pc/palettes.h"
#include "tool/common/files.h"
#include "tool/common/tool_error.h"

namespace placard {

namespace {

// Far more than any art of the scene: a screen of 80 x 25 cells is 4000
// bytes with every cell in its own colours.
constexpr std::size_t ART_READ_LIMIT = std::size_t(16) << 20;
constexpr int WIDEST_ART = 1000;
// Text art as wide as its lines: up to the columns of the widest mode, 1024
// pixels across.
constexpr std::size_t WIDEST_TEXT_ART = 128;

// The SAUCE record's fonts that the players have: the VGA's 8 x 16 and the
// EGA's 8 x 14 font of code page 437, and the 8 x 8 font of 50 (or 43)
// lines. 0 for any other font.
int fontHeight(const std::string &font)
{
	struct Font {
		const char *name;
		int height;
	};
	constexpr Font FONTS[] = {
	    {"", 16},
	    {"IBM VGA", 16},
	    {"IBM VGA 437", 16},
	    {"IBM EGA", 14},
	    {"IBM EGA 437", 14},
	    {"IBM VGA50", 8},
	    {"IBM VGA50 437", 8},
	    {"IBM EGA43", 8},
	    {"IBM EGA43 437", 8},
	};
	for (const Font &f : FONTS)
		if (font == f.name)
			return f.height;
	return 0;
}

} // namespace

ArtCells playArtFile(std::string_view bytes, const std::string &name,
                     const TextOptions &textOptions, const WarningSink &warn)
{
	const std::optional<SauceRecord> sauce = readSauce(bytes);
	std::string_view text(bytes);
	int columns = TEXT_COLUMNS;
	ArtCells art;
	if (sauce) {
		text = text.substr(0, sauce->textEnd);
		if (sauce->width > 0 && sauce->width <= WIDEST_ART)
			columns = sauce->width;
		else if (sauce->width > WIDEST_ART)
			warn(name + ": its SAUCE record says " + std::to_string(sauce->width) +
			     " columns, more than the " + std::to_string(WIDEST_ART) +
			     " that placard draws; taking 80");
		art.iceColors = sauce->iceColors;
		art.cellWidth = sauce->letterSpacing == 9 ? 9 : 8;
		if (const int height = fontHeight(sauce->font))
			art.cellHeight = height;
		else
			warn(name + ": its SAUCE record asks for the font \"" + sauce->font +
			     "\", which placard does not have; the art is drawn in the VGA's 8 x 16 font "
			     "of code page 437");
	}
	const ConvertedText cp437 = convertArtText(text, name, textOptions);
	for (const std::string &w : cp437.warnings)
		warn(w);
	const std::string_view played(reinterpret_cast<const char *>(cp437.bytes.data()),
	                              cp437.bytes.size());
	// Text art (no escape sequences, no width of its own) with lines wider
	// than 80: as wide as its widest line, as its author wrote it, rather
	// than wrapped, where a mode shows that many columns.
	if (!(sauce && sauce->width > 0) && played.find('\x1B') == std::string_view::npos) {
		std::size_t widest = 0, start = 0;
		for (std::size_t end = 0; end <= played.size(); ++end)
			if (end == played.size() || played[end] == '\n' || played[end] == '\r' ||
			    played[end] == '\x1A') {
				if (end < played.size() && played[end] == '\x1A')
					end = played.size();
				widest = std::max(widest, end - start);
				start = end + 1;
			}
		if (widest > static_cast<std::size_t>(columns) && widest <= WIDEST_TEXT_ART) {
			columns = static_cast<int>(widest);
			warn(name + ": its lines are up to " + std::to_string(widest) +
			     " characters wide: the art is " + std::to_string(columns) +
			     " columns wide, not a text screen's 80");
		} else if (widest > static_cast<std::size_t>(columns)) {
			warn(name + ": lines up to " + std::to_string(widest) +
			     " characters wide wrap at the art's " + std::to_string(columns) +
			     " columns (art is as wide as its lines up to " + std::to_string(WIDEST_TEXT_ART) +
			     "; the text as --document keeps them)");
		}
	}
	art.cells = interpretArt(played, columns);
	return art;
}

int artColumns(const std::string &path, const TextOptions &text)
{
	try {
		return playArtFile(readTextFile(path, ART_READ_LIMIT), path, text,
		                   [](const std::string &) {})
		    .cells.columns;
	} catch (const ToolError &) {
		return 0; // the build reports it where it reads the art
	}
}

ArtFile loadArtFile(const std::string &path, std::optional<int> top, const TextOptions &text,
                    const WarningSink &warn)
{
	const std::string file = readTextFile(path, ART_READ_LIMIT);
	const ArtCells played = playArtFile(file, path, text, warn);
	const TextArt &cells = played.cells;
	ArtFile art;
	art.iceColors = played.iceColors;
	art.cellWidth = played.cellWidth;
	art.cellHeight = played.cellHeight;
	art.rows = cells.rows;
	if (cells.cut)
		warn(path + ": the art goes on below row " + std::to_string(ART_MAX_ROWS) +
		     "; the rows below it are left out");
	const int first = top.value_or(1);
	if (first < 1 || (first > 1 && first > cells.rows))
		throw UsageError("--art-top " + std::to_string(first) + ": " + path + " has rows 1 to " +
		                 std::to_string(std::max(cells.rows, 1)));
	ArtDrawing drawing;
	drawing.top = first - 1;
	drawing.cellWidth = art.cellWidth;
	drawing.cellHeight = art.cellHeight;
	drawing.iceColors = art.iceColors;
	art.picture = drawArt(cells, drawing);
	const int last = first - 1 + art.picture.height / art.cellHeight;
	const int screenRows = artScreenRows(art.cellHeight);
	if (cells.rows > screenRows || first > 1)
		warn(path + ": the art is " + std::to_string(cells.rows) +
		     (cells.rows == 1 ? " row" : " rows") + " high, taller than the screen's " +
		     std::to_string(screenRows) + "; the picture shows rows " + std::to_string(first) +
		     " to " + std::to_string(last) + " (--art-top N starts at row N)");
	if (cells.blinking > 0 && !art.iceColors)
		warn(path + ": " + std::to_string(cells.blinking) +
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
