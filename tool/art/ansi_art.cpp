// ANSI art onto text cells, and the cells into pixels.
//
// The art is played as ANSI.SYS plays it onto a colour text screen, with
// one difference that every art viewer makes: the screen does not scroll,
// the grid grows downwards instead, so that art taller than 25 rows keeps
// all of its rows. The drawing then goes through the player's own text
// renderer, 80 columns at a time, so that a cell of the picture is the
// cell that the text screen would show.
#include "tool/art/ansi_art.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "display/screen_image.h"
#include "pc/palettes.h"

namespace placard {

namespace {

constexpr std::size_t SAUCE_SIZE = 128;
constexpr std::size_t COMMENT_LINE = 64;
constexpr uint8_t ESC = 27;
constexpr uint8_t CTRL_Z = 26;
constexpr int TAB_STOP = 8;
constexpr int PARAMETER_LIMIT = 9999;
constexpr std::size_t PARAMETERS_KEPT = 16;
constexpr uint8_t BLANK_ATTRIBUTE = 0x07;

// SGR colour numbers in ANSI order (black, red, green, yellow, ...) as PC
// attribute colours (black, blue, green, cyan, red, ...).
constexpr std::array<uint8_t, 8> PC_COLOR = {0, 4, 2, 6, 1, 5, 3, 7};

int little16(std::string_view s, std::size_t at)
{
	return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8);
}

class ArtPlayer {
public:
	explicit ArtPlayer(int columns) { art_.columns = columns; }

	TextArt run(std::string_view text);

private:
	void completeWrap();
	void print(uint8_t ch);
	void escape(char final, const std::vector<int> &p);
	void sgr(const std::vector<int> &p);
	void eraseLine(int from, int to);
	TextCell *cellAt(int row, int col);
	uint8_t attribute() const;

	TextArt art_;
	int row_ = 0;
	int col_ = 0;
	// The last column was just written: under DOS the cursor is already at
	// the start of the next row, and what follows goes there first. A line
	// end does too in ANSI art; in plain text it ends the full row only.
	bool wrapPending_ = false;
	int savedRow_ = 0;
	int savedCol_ = 0;
	uint8_t fg_ = 7;
	uint8_t bg_ = 0;
	bool bold_ = false;
	bool blink_ = false;
	bool reverse_ = false;
	bool conceal_ = false;
};

uint8_t ArtPlayer::attribute() const
{
	uint8_t f = static_cast<uint8_t>(fg_ | (bold_ ? 8 : 0));
	uint8_t b = static_cast<uint8_t>(bg_ | (blink_ ? 8 : 0));
	if (reverse_)
		f = static_cast<uint8_t>(bg_ | (bold_ ? 8 : 0)),
		b = static_cast<uint8_t>(fg_ | (blink_ ? 8 : 0));
	if (conceal_)
		f = b & 7;
	return static_cast<uint8_t>((b << 4) | f);
}

TextCell *ArtPlayer::cellAt(int row, int col)
{
	if (row >= ART_MAX_ROWS) {
		art_.cut = true;
		return nullptr;
	}
	if (row >= art_.rows) {
		art_.rows = row + 1;
		art_.cells.resize(static_cast<std::size_t>(art_.rows) * art_.columns,
		                  TextCell{32, BLANK_ATTRIBUTE});
	}
	return &art_.cells[static_cast<std::size_t>(row) * art_.columns + col];
}

void ArtPlayer::completeWrap()
{
	if (wrapPending_) {
		wrapPending_ = false;
		col_ = 0;
		row_ = std::min(row_ + 1, ART_MAX_ROWS);
	}
}

void ArtPlayer::print(uint8_t ch)
{
	completeWrap();
	if (TextCell *c = cellAt(row_, col_))
		*c = TextCell{ch, attribute()};
	if (col_ == art_.columns - 1)
		wrapPending_ = true;
	else
		++col_;
}

void ArtPlayer::eraseLine(int from, int to)
{
	for (int c = from; c <= to; ++c)
		if (TextCell *cell = cellAt(row_, c))
			*cell = TextCell{32, attribute()};
}

void ArtPlayer::sgr(const std::vector<int> &p)
{
	for (std::size_t i = 0; i < std::max<std::size_t>(p.size(), 1); ++i) {
		const int n = i < p.size() ? p[i] : 0;
		if (n == 0)
			fg_ = 7, bg_ = 0, bold_ = blink_ = reverse_ = conceal_ = false;
		else if (n == 1)
			bold_ = true;
		else if (n == 5 || n == 6)
			blink_ = true;
		else if (n == 7)
			reverse_ = true;
		else if (n == 8)
			conceal_ = true;
		else if (n == 21 || n == 22)
			bold_ = false;
		else if (n == 25)
			blink_ = false;
		else if (n == 27)
			reverse_ = false;
		else if (n == 28)
			conceal_ = false;
		else if (n >= 30 && n <= 37)
			fg_ = PC_COLOR[static_cast<std::size_t>(n - 30)];
		else if (n == 39)
			fg_ = 7;
		else if (n >= 40 && n <= 47)
			bg_ = PC_COLOR[static_cast<std::size_t>(n - 40)];
		else if (n == 49)
			bg_ = 0;
		else if (n >= 90 && n <= 97)
			fg_ = PC_COLOR[static_cast<std::size_t>(n - 90)], bold_ = true;
		else if (n >= 100 && n <= 107)
			bg_ = PC_COLOR[static_cast<std::size_t>(n - 100)], blink_ = true;
	}
}

void ArtPlayer::escape(char final, const std::vector<int> &p)
{
	const auto arg = [&](std::size_t i, int otherwise) {
		return i < p.size() && p[i] > 0 ? p[i] : otherwise;
	};
	const int last = art_.columns - 1;
	if (final != 'm')
		completeWrap();
	switch (final) {
	case 'm':
		sgr(p);
		break;
	case 'A':
		row_ = std::max(row_ - arg(0, 1), 0);
		break;
	case 'B':
		row_ = std::min(row_ + arg(0, 1), ART_MAX_ROWS);
		break;
	case 'C': // stops at the last column, as ANSI.SYS does
		col_ = std::min(col_ + arg(0, 1), last);
		break;
	case 'D':
		col_ = std::max(col_ - arg(0, 1), 0);
		break;
	case 'H':
	case 'f':
		row_ = std::min(arg(0, 1) - 1, ART_MAX_ROWS);
		col_ = std::min(arg(1, 1) - 1, last);
		break;
	case 's':
		savedRow_ = row_, savedCol_ = col_;
		break;
	case 'u':
		row_ = savedRow_, col_ = savedCol_;
		break;
	case 'K': {
		const int how = p.empty() ? 0 : p[0];
		eraseLine(how == 0 ? col_ : 0, how == 1 ? col_ : last);
		break;
	}
	case 'J': {
		const int how = p.empty() ? 0 : p[0];
		const TextCell blank{32, attribute()};
		const std::size_t at = static_cast<std::size_t>(row_) * art_.columns + col_;
		const std::size_t end = art_.cells.size();
		if (how == 2) {
			std::fill(art_.cells.begin(), art_.cells.end(), blank);
			row_ = col_ = 0; // ANSI.SYS homes the cursor
		} else if (how == 1) {
			std::fill(art_.cells.begin(),
			          art_.cells.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1, end)),
			          blank);
		} else if (at < end) {
			std::fill(art_.cells.begin() + static_cast<std::ptrdiff_t>(at), art_.cells.end(),
			          blank);
		}
		break;
	}
	default: // modes (h, l), true colour (t) and the rest: nothing to draw
		break;
	}
}

TextArt ArtPlayer::run(std::string_view text)
{
	const bool ansi = text.find("\x1B[") != std::string_view::npos;
	for (std::size_t i = 0; i < text.size(); ++i) {
		const auto b = static_cast<uint8_t>(text[i]);
		if (b == CTRL_Z)
			break;
		if (b == ESC && i + 1 < text.size() && text[i + 1] == '[') {
			// ESC [ parameters intermediates final
			std::size_t k = i + 2;
			std::vector<int> params;
			int number = 0;
			bool any = false;
			while (k < text.size() && text[k] >= 0x30 && text[k] <= 0x3F) {
				if (text[k] >= '0' && text[k] <= '9') {
					number = std::min(number * 10 + (text[k] - '0'), PARAMETER_LIMIT);
					any = true;
				} else if (text[k] == ';') {
					if (params.size() < PARAMETERS_KEPT)
						params.push_back(any ? number : 0);
					number = 0, any = false;
				}
				++k;
			}
			if (any && params.size() < PARAMETERS_KEPT)
				params.push_back(number);
			const bool privateMode = i + 2 < text.size() && text[i + 2] == '?';
			while (k < text.size() && text[k] >= 0x20 && text[k] <= 0x2F)
				++k;
			if (k < text.size() && text[k] >= 0x40 && text[k] <= 0x7E) {
				if (!privateMode)
					escape(text[k], params);
				i = k;
				continue;
			}
			// Not a whole sequence: the ESC shows as its glyph.
		}
		switch (b) {
		case '\r':
		case '\n':
			// After a full row, ANSI art steps on as ANSI.SYS does (an
			// empty row before the next line); plain text, written in a
			// text editor, means the line end to end that row only.
			if (ansi)
				completeWrap();
			wrapPending_ = false;
			col_ = 0;
			// LF alone ends a line too: art saved with Unix line ends.
			if (b == '\n')
				row_ = std::min(row_ + 1, ART_MAX_ROWS);
			break;
		case '\t':
			completeWrap();
			col_ = std::min((col_ / TAB_STOP + 1) * TAB_STOP, art_.columns - 1);
			break;
		default: // BEL and BS too: art editors and viewers draw them (as bullets)
			print(b);
		}
	}
	art_.blinking = static_cast<int>(std::count_if(
	    art_.cells.begin(), art_.cells.end(), [](const TextCell &c) { return c.attr & 0x80; }));
	return std::move(art_);
}

std::string lowerExtension(const std::string &path)
{
	std::string e = std::filesystem::path(path).extension().string();
	std::transform(e.begin(), e.end(), e.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return e;
}

} // namespace

std::optional<SauceRecord> readSauce(std::string_view file)
{
	if (file.size() < SAUCE_SIZE || file.substr(file.size() - SAUCE_SIZE, 7) != "SAUCE00")
		return std::nullopt;
	const std::string_view s = file.substr(file.size() - SAUCE_SIZE);
	SauceRecord r;
	r.dataType = static_cast<uint8_t>(s[94]);
	r.fileType = static_cast<uint8_t>(s[95]);
	if (r.dataType == 1) { // character art: TInfo1 columns, TInfo2 lines
		r.width = little16(s, 96);
		r.height = little16(s, 98);
	}
	const std::string_view font = s.substr(106, 22);
	r.font = std::string(font.substr(0, font.find('\0')));
	while (!r.font.empty() && r.font.back() == ' ')
		r.font.pop_back();
	const uint8_t flags = static_cast<uint8_t>(s[105]);
	r.iceColors = (flags & 1) != 0;
	const int spacing = (flags >> 1) & 3;
	r.letterSpacing = spacing == 1 ? 8 : spacing == 2 ? 9 : 0;
	std::size_t end = file.size() - SAUCE_SIZE;
	const std::size_t comments = static_cast<uint8_t>(s[104]);
	const std::size_t block = 5 + COMMENT_LINE * comments;
	if (comments > 0 && end >= block && file.substr(end - block, 5) == "COMNT")
		end -= block;
	r.textEnd = end;
	return r;
}

TextArt interpretArt(std::string_view text, int columns)
{
	return ArtPlayer(std::max(columns, 1)).run(text);
}

int artScreenRows(int cellHeight)
{
	return cellHeight == 8 ? 2 * TEXT_ROWS : TEXT_ROWS;
}

ArtPicture drawArt(const TextArt &art, const ArtDrawing &d)
{
	const int cellWidth = d.cellWidth == 9 ? 9 : 8;
	const int cellHeight = d.cellHeight == 8 || d.cellHeight == 14 ? d.cellHeight : 16;
	const int rows = std::max(1, std::min({d.rows, artScreenRows(cellHeight), art.rows - d.top}));
	ArtPicture picture;
	picture.width = art.columns * cellWidth;
	picture.height = rows * cellHeight;
	picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);

	std::array<uint32_t, 16> rgb{};
	for (std::size_t i = 0; i < rgb.size(); ++i)
		rgb[i] = rgbOf(egaColors()[i]);
	const auto indexOf = [&rgb](uint32_t c) {
		return static_cast<uint8_t>(std::find(rgb.begin(), rgb.end(), c) - rgb.begin());
	};
	TextRenderOptions options;
	options.cellWidth = cellWidth;
	options.cellHeight = cellHeight;
	options.blinkOn = true;
	options.cursorOn = false;
	options.brightBackgrounds = d.iceColors;
	Screen screen;
	screen.cursorStart = 0x20; // no cursor
	ScreenImage image;
	// A screen of 80 x 25 cells at a time.
	for (int firstRow = 0; firstRow < rows; firstRow += TEXT_ROWS)
		for (int firstColumn = 0; firstColumn < art.columns; firstColumn += TEXT_COLUMNS) {
			const int columns = std::min(TEXT_COLUMNS, art.columns - firstColumn);
			const int shown = std::min(TEXT_ROWS, rows - firstRow);
			screen.cells.fill(TextCell{32, BLANK_ATTRIBUTE});
			for (int r = 0; r < shown; ++r)
				for (int c = 0; c < columns; ++c) {
					const int row = d.top + firstRow + r;
					if (row < art.rows)
						screen.cell(c + 1, r + 1) =
						    art.cells[static_cast<std::size_t>(row) * art.columns + firstColumn +
						              c];
				}
			renderScreen(screen, image, options);
			for (int y = 0; y < shown * cellHeight; ++y)
				for (int x = 0; x < columns * cellWidth; ++x)
					picture.pixels[static_cast<std::size_t>(firstRow * cellHeight + y) *
					                   picture.width +
					               firstColumn * cellWidth + x] =
					    indexOf(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
		}
	return picture;
}

bool isAnsiArtName(const std::string &path)
{
	return lowerExtension(path) == ".ans";
}

bool isArtName(const std::string &path)
{
	const std::string e = lowerExtension(path);
	return e == ".ans" || e == ".asc" || e == ".nfo" || e == ".diz" || e == ".txt";
}

} // namespace placard
