// ANSI and text art as a picture: the file's code page 437 characters and
// escape sequences played onto a grid of text cells as ANSI.SYS puts them
// on a colour text screen, and the cells drawn with the VGA's ROM font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/screen.h"

namespace placard {

// The SAUCE record at the end of a scene art file, as far as the picture
// needs it.
struct SauceRecord {
	int dataType = 0;
	int fileType = 0;
	int width = 0;           // characters across (TInfo1 of character art); 0: not given
	int height = 0;          // lines (TInfo2); 0: not given
	bool iceColors = false;  // attribute bit 7 brightens the background instead of blinking
	int letterSpacing = 0;   // 8 or 9 pixels a cell; 0: not given
	std::string font;        // TInfoS of character art: "IBM VGA", "Amiga Topaz 1", ...
	std::size_t textEnd = 0; // where the art's own bytes end (before any comments and EOF)
};

// The record at the end of `file`; nothing when there is none.
std::optional<SauceRecord> readSauce(std::string_view file);

// The cells that the art covers, row after row.
struct TextArt {
	int columns = 80;
	int rows = 0;                // rows that hold anything written
	std::vector<TextCell> cells; // rows x columns; unwritten cells are blank, grey on black
	int blinking = 0;            // cells with attribute bit 7
	bool cut = false;            // the art went on below the deepest row kept
};

// Cells below this row are not kept.
constexpr int ART_MAX_ROWS = 4000;

// Plays `text` (code page 437 bytes, up to a Ctrl-Z) onto a grid `columns`
// wide. SGR sets the colours (bold brightens the foreground, blink sets bit
// 7), CUU, CUD, CUF, CUB, CUP and HVP move the cursor within the grid
// (forward stops at the last column, as ANSI.SYS does), s and u save and
// restore it, J and K erase. BEL and BS are drawn as their glyphs, a tab
// goes to the next stop of 8. A character past the last column goes to the
// start of the next row, and so does whatever follows a full row, as under
// DOS; only a line end right after a full row in text without escape
// sequences (an NFO) ends that row without an empty one.
TextArt interpretArt(std::string_view text, int columns);

// Colour indices 0 to 15, as the text mode shows them.
struct ArtPicture {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;
};

struct ArtDrawing {
	int top = 0;         // the first row drawn, from 0
	int rows = 50;       // rows drawn at most (a screen's rows are fewer)
	int cellWidth = 8;   // 8, or 9 with the ninth column of the VGA
	int cellHeight = 16; // the font: 16 (VGA), 14 (EGA) or 8 (50 lines)
	bool iceColors = false;
};

// The rows of a screen in the font of this height: 25, or 50 in the 8-line
// font.
int artScreenRows(int cellHeight);

// The art's rows from `top`, a screen of them at most, drawn as the
// player's text screen draws its cells (the same renderer), 80 columns at a
// time. Never empty: art without a row gives one blank row.
ArtPicture drawArt(const TextArt &art, const ArtDrawing &drawing);

// True for the file names that are art without --art: *.ans.
bool isAnsiArtName(const std::string &path);

// True for the names that --art takes: *.ans, *.asc, *.nfo, *.diz, *.txt.
bool isArtName(const std::string &path);

} // namespace placard
