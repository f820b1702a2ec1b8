// Cell frames of the text screen, of a graphics screen and of the
// too-small message.
#include "display/terminal/private/frame_builder.h"

#include <algorithm>
#include <string>

#include "display/screen_image.h"
#include "pc/cp437.h"

namespace placard::terminal {

namespace {

std::u32string toU32(const std::string &ascii)
{
	return std::u32string(ascii.begin(), ascii.end());
}

// `x` to the nearest whole number, halves away from nought (lround within
// the range of int, without the maths library: the player loads none).
int nearestWhole(double x)
{
	const int whole = static_cast<int>(x);
	const double rest = x - whole; // exact: the bits below the point
	return whole + (rest >= 0.5) - (rest <= -0.5);
}

// `n` / `d` (d above 0) to the nearest whole number, halves away from nought.
long long nearestQuotient(long long n, long long d)
{
	return n >= 0 ? (2 * n + d) / (2 * d) : -((d - 2 * n) / (2 * d));
}

} // namespace

PictureArea fitPicture(int cols, int rows, double aspect)
{
	PictureArea area;
	if (cols <= 0 || rows <= 0 || !(aspect > 0))
		return area;
	const int halfHeight = 2 * rows;
	if (cols >= halfHeight * aspect) {
		area.halfRows = halfHeight;
		area.cols = nearestWhole(halfHeight * aspect);
	} else {
		area.cols = cols;
		area.halfRows = nearestWhole(cols / aspect);
	}
	area.cols = std::clamp(area.cols, 1, cols);
	area.halfRows = std::clamp(area.halfRows, 1, halfHeight);
	area.left = (cols - area.cols) / 2;
	area.top = (halfHeight - area.halfRows) / 4;
	return area;
}

namespace {

bool blankGlyph(uint8_t c)
{
	return c == ' ' || c == 0 || c == 0xFF;
}

// Nothing but blanks on one background.
bool blankRow(const Screen &screen, int row)
{
	const uint8_t paper = (screen.cell(1, row).attr >> 4) & 7u;
	for (int col = 1; col <= TEXT_COLUMNS; ++col) {
		const TextCell &cell = screen.cell(col, row);
		if (!blankGlyph(cell.ch) || ((cell.attr >> 4) & 7u) != paper)
			return false;
	}
	return true;
}

} // namespace

bool buildTextFrame(const Screen &screen, CellFrame &frame)
{
	frame.reset(frame.cols, frame.rows);
	const int left = std::max(0, (frame.cols - TEXT_COLUMNS) / 2);
	const int top = std::max(0, (frame.rows - TEXT_ROWS) / 2);
	// The frame row of each screen row (from 1); -1 for a row left out.
	std::array<int, TEXT_ROWS + 1> rowAt{};
	const int lacking = std::max(0, TEXT_ROWS - frame.rows);
	std::array<bool, TEXT_ROWS + 1> dropped{};
	int blanks = 0;
	for (int row = TEXT_ROWS; row >= 1 && blanks < lacking; --row)
		if (blankRow(screen, row)) {
			dropped[static_cast<size_t>(row)] = true;
			++blanks;
		}
	const bool allShown = blanks == lacking;
	if (!allShown)
		dropped = {};
	int next = top;
	for (int row = 1; row <= TEXT_ROWS; ++row)
		rowAt[static_cast<size_t>(row)] = dropped[static_cast<size_t>(row)] ? -1 : next++;
	for (int row = 1; row <= TEXT_ROWS; ++row) {
		const int r = rowAt[static_cast<size_t>(row)];
		if (r < 0 || r >= frame.rows)
			continue;
		for (int col = 1; col <= TEXT_COLUMNS; ++col) {
			const int c = left + col - 1;
			if (c >= frame.cols)
				continue;
			const TextCell &cell = screen.cell(col, row);
			TermCell &out = frame.at(c, r);
			out.ch = cp437ToUnicode(cell.ch);
			out.fg = rgbOf(screen.palette[cell.attr & 15u]);
			out.bg = rgbOf(screen.palette[(cell.attr >> 4) & 7u]);
			out.blink = (cell.attr & 0x80u) != 0;
		}
	}
	if (screen.cursorVisible()) {
		const int c = left + std::clamp(screen.cursorCol, 1, TEXT_COLUMNS) - 1;
		const int r = rowAt[static_cast<size_t>(std::clamp(screen.cursorRow, 1, TEXT_ROWS))];
		if (c < frame.cols && r >= 0 && r < frame.rows) {
			frame.cursorShown = true;
			frame.cursorCol = c;
			frame.cursorRow = r;
		}
	}
	return allShown;
}

std::vector<PlacedText> placeTexts(const std::vector<FoundText> &texts, const RowLayout &layout,
                                   int screenWidth, const PictureArea &area, int frameCols)
{
	std::vector<PlacedText> placed;
	if (texts.empty() || screenWidth <= 0 || layout.textRows.size() != texts.size())
		return placed;
	std::vector<size_t> order;
	for (size_t i = 0; i < texts.size(); ++i)
		if (layout.textRows[i] >= 0)
			order.push_back(i);
	std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) {
		return layout.textRows[l] != layout.textRows[r] ? layout.textRows[l] < layout.textRows[r]
		                                                : texts[l].x < texts[r].x;
	});
	int row = -1;
	int end = 0; // the first column after the previous line on this row
	bool full = false;
	for (const size_t i : order) {
		const bool first = layout.textRows[i] != row;
		if (first) {
			row = layout.textRows[i];
			full = false;
		}
		if (full)
			continue;
		const int length = static_cast<int>(texts[i].text.size());
		int col = area.left + static_cast<int>(nearestQuotient(
		                          static_cast<long long>(texts[i].x) * area.cols, screenWidth));
		if (col + length > frameCols)
			col = frameCols - length;
		col = std::max(col, first ? 0 : end + 1);
		if (col >= frameCols) {
			full = true;
			continue;
		}
		placed.push_back(PlacedText{col, row, i});
		end = col + length;
	}
	return placed;
}

namespace {

bool isBoxDrawing(uint8_t c)
{
	return c >= 0xB3 && c <= 0xDA;
}

// The plain vertical line (single or double) of a box-drawing glyph whose
// line runs on up and down; 0 for others.
uint8_t verticalThrough(uint8_t c)
{
	switch (c) {
	case 0xB3: // │ ┤ ╡ ├ ┼ ╞ ╪
	case 0xB4:
	case 0xB5:
	case 0xC3:
	case 0xC5:
	case 0xC6:
	case 0xD8:
		return 0xB3;
	case 0xBA: // ║ ╣ ╢ ╠ ╟ ╬ ╫
	case 0xB9:
	case 0xB6:
	case 0xCC:
	case 0xC7:
	case 0xCE:
	case 0xD7:
		return 0xBA;
	default:
		return 0;
	}
}

} // namespace

std::vector<int> characterColumns(const FoundText &text, int startCol, const PictureArea &area,
                                  int screenWidth)
{
	// Letters keep their spacing, so that words and lines read as they
	// were drawn. A box-drawing glyph, and the first character after one,
	// go to the column where the picture has them (the spaces before them
	// shrink or grow, to one at least), so that a frame drawn in text meets
	// the picture's own lines and what it frames stays inside it.
	std::vector<int> cols(text.text.size());
	int lastHard = startCol - 1; // the column of the last character not a space
	int spaces = 0;              // since then
	bool afterBox = false;
	size_t pending = 0; // the first space not yet given a column
	for (size_t i = 0; i < text.text.size(); ++i) {
		const uint8_t c = text.text[i];
		if (c == ' ') {
			++spaces;
			continue;
		}
		int col = lastHard + 1 + spaces;
		if (isBoxDrawing(c) || afterBox) {
			const long long middle = text.x + 8LL * static_cast<long long>(i) + 4;
			const int scaled = area.left + static_cast<int>(middle * area.cols / screenWidth);
			col = std::max(lastHard + 1 + (spaces > 0 ? 1 : 0),
			               std::min(scaled, area.left + area.cols - 1));
		}
		for (; pending < i; ++pending)
			cols[pending] = std::min(lastHard + 1 + static_cast<int>(pending) -
			                             static_cast<int>(i - static_cast<size_t>(spaces)),
			                         col - 1);
		cols[i] = col;
		pending = i + 1;
		lastHard = col;
		spaces = 0;
		afterBox = isBoxDrawing(c);
	}
	for (; pending < text.text.size(); ++pending)
		cols[pending] = ++lastHard;
	return cols;
}

PictureArea widenForText(PictureArea area, const std::vector<FoundText> &texts, int screenWidth,
                         int cols)
{
	// A line of n characters that starts at x of the screen's width W
	// needs n W / (W - x) columns to show a character a column.
	if (screenWidth <= 0)
		return area;
	int needed = area.cols;
	for (const FoundText &text : texts) {
		const long long room = screenWidth - std::clamp(text.x, 0, screenWidth - 1);
		const long long n = static_cast<long long>(text.text.size());
		needed = std::max<int>(needed, static_cast<int>((n * screenWidth + room - 1) / room));
	}
	needed = std::min(needed, cols);
	if (needed > area.cols) {
		area.cols = needed;
		area.left = (cols - needed) / 2;
	}
	return area;
}

RowLayout buildGraphicsFrame(const Screen &screen, const std::array<uint32_t, 256> &palette,
                             const PictureArea &area, const std::vector<FoundText> &texts,
                             int cellHeight, CellFrame &frame)
{
	frame.reset(frame.cols, frame.rows);
	const int width = screen.width;
	const int height = screen.height;
	if (width <= 0 || height <= 0 ||
	    screen.pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
		return {};
	const RowLayout layout = layOutRows(texts, cellHeight, screen.pixels.data(), width, height,
	                                    RowArea{area.top, area.halfRows, frame.rows});

	// The text shows as characters: the pixels of its glyphs are left out
	// of the picture, its cells given the paper they were drawn on, so that
	// the half blocks round the characters show the paper rather than the
	// glyphs' pixels averaged into grey smudges.
	const uint8_t *pixels = screen.pixels.data();
	std::vector<uint8_t> cleaned;
	if (!texts.empty()) {
		cleaned.assign(screen.pixels.begin(),
		               screen.pixels.begin() + static_cast<std::ptrdiff_t>(width) * height);
		for (const FoundText &text : texts) {
			const int x0 = std::clamp(text.x, 0, width);
			const int x1 = std::clamp(text.x + 8 * static_cast<int>(text.text.size()), 0, width);
			const int y0 = std::clamp(text.top, 0, height);
			const int y1 = std::clamp(text.top + cellHeight, 0, height);
			for (int y = y0; y < y1; ++y)
				std::fill(cleaned.begin() + static_cast<std::ptrdiff_t>(y) * width + x0,
				          cleaned.begin() + static_cast<std::ptrdiff_t>(y) * width + x1,
				          text.paper);
		}
		pixels = cleaned.data();
	}

	std::vector<Span> columns(static_cast<size_t>(area.cols));
	for (int c = 0; c < area.cols; ++c)
		columns[static_cast<size_t>(c)] = sourceSpan(c, area.cols, width);
	std::vector<uint32_t> half(static_cast<size_t>(area.cols)); // one half row of mean colours
	std::vector<uint32_t> sumR(static_cast<size_t>(area.cols));
	std::vector<uint32_t> sumG(static_cast<size_t>(area.cols));
	std::vector<uint32_t> sumB(static_cast<size_t>(area.cols));
	for (int hy = 0; hy < area.halfRows; ++hy) {
		const Span rows = layout.halfRows[static_cast<size_t>(hy)];
		std::fill(sumR.begin(), sumR.end(), 0u);
		std::fill(sumG.begin(), sumG.end(), 0u);
		std::fill(sumB.begin(), sumB.end(), 0u);
		for (int y = rows.first; y < rows.last; ++y) {
			const uint8_t *line = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
			for (int c = 0; c < area.cols; ++c) {
				const Span &span = columns[static_cast<size_t>(c)];
				uint32_t r = 0;
				uint32_t g = 0;
				uint32_t b = 0;
				for (int x = span.first; x < span.last; ++x) {
					const uint32_t rgb = palette[line[x]];
					r += rgb >> 16;
					g += (rgb >> 8) & 0xffu;
					b += rgb & 0xffu;
				}
				sumR[static_cast<size_t>(c)] += r;
				sumG[static_cast<size_t>(c)] += g;
				sumB[static_cast<size_t>(c)] += b;
			}
		}
		const int row = area.top + hy / 2;
		for (int c = 0; c < area.cols; ++c) {
			const Span &span = columns[static_cast<size_t>(c)];
			const uint32_t count =
			    static_cast<uint32_t>((span.last - span.first) * (rows.last - rows.first));
			const auto mean = [&](uint32_t sum) { return (sum + count / 2) / count; };
			const uint32_t rgb = (mean(sumR[static_cast<size_t>(c)]) << 16) |
			                     (mean(sumG[static_cast<size_t>(c)]) << 8) |
			                     mean(sumB[static_cast<size_t>(c)]);
			const int col = area.left + c;
			if (row >= frame.rows || col >= frame.cols)
				continue;
			TermCell &cell = frame.at(col, row);
			if (hy % 2 == 0) {
				// The upper half; the lower stays the terminal's own colour
				// unless the next half row fills it.
				cell = TermCell{UPPER_HALF_BLOCK, rgb, DEFAULT_COLOR, false};
			} else if (cell.fg == rgb) {
				cell = TermCell{U' ', DEFAULT_COLOR, rgb, false};
			} else {
				cell.bg = rgb;
			}
		}
	}

	// Cells that hold a character of a line, which the paper beside
	// another line on the same row leaves alone.
	std::vector<bool> isText(frame.cells.size(), false);
	for (const PlacedText &p : placeTexts(texts, layout, width, area, frame.cols)) {
		const FoundText &text = texts[p.index];
		const uint32_t ink = palette[text.ink];
		const uint32_t paper = palette[text.paper];
		const std::vector<int> cols = characterColumns(text, p.col, area, width);
		// The row's cells from the first character to the last, and those
		// of the picture's columns under the line's own pixels, are paper.
		const auto scaled = [&](long long x) {
			return area.left + static_cast<int>(x * area.cols / width);
		};
		// Beside the line, as far as its band of pixel rows is plain paper
		// (the window it was drawn in).
		const int bandTop = std::clamp(text.top, 0, height);
		const int bandEnd = std::clamp(text.top + cellHeight, bandTop, height);
		const auto plainPaper = [&](int x) {
			for (int y = bandTop; y < bandEnd; ++y)
				if (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
				           static_cast<size_t>(x)] != text.paper)
					return false;
			return bandEnd > bandTop;
		};
		const int textLeft = std::clamp(text.x, 0, width - 1);
		const int textRight =
		    std::clamp(text.x + 8 * static_cast<int>(text.text.size()) - 1, 0, width - 1);
		int left = textLeft;
		while (left > 0 && plainPaper(left - 1))
			--left;
		int right = textRight;
		while (right + 1 < width && plainPaper(right + 1))
			++right;
		// Only the cells wholly on that paper: a cell at the window's edge,
		// part picture, shows its half blocks as on the rows between lines.
		int first = scaled(left);
		if (sourceSpan(first - area.left, area.cols, width).first < left)
			++first;
		int last = scaled(right);
		if (sourceSpan(last - area.left, area.cols, width).last - 1 > right)
			--last;
		first = std::max(std::min(first, scaled(textLeft)), area.left);
		last = std::min(std::max(last, scaled(textRight)), area.left + area.cols - 1);
		if (!cols.empty()) {
			first = std::min(first, cols.front());
			last = std::max(last, cols.back());
		}
		for (int col = std::max(first, 0); col <= last && col < frame.cols; ++col)
			if (!isText[static_cast<size_t>(p.row * frame.cols + col)])
				frame.at(col, p.row) = TermCell{U' ', ink, paper, false};
		for (size_t i = 0; i < text.text.size(); ++i) {
			const int col = cols[i];
			if (col >= 0 && col < frame.cols) {
				frame.at(col, p.row) = TermCell{cp437ToUnicode(text.text[i]), ink, paper, false};
				isText[static_cast<size_t>(p.row * frame.cols + col)] = true;
			}
		}
		// At a pitch of more than a row, the line's other rows carry on its
		// vertical lines, so that a frame drawn in text stays closed.
		const int slotTop = p.row - (layout.pitch - 1) / 2;
		for (int row = slotTop; layout.pitch > 1 && row < slotTop + layout.pitch; ++row) {
			if (row == p.row || row < 0 || row >= frame.rows)
				continue;
			for (size_t i = 0; i < text.text.size(); ++i)
				if (const uint8_t line = verticalThrough(text.text[i]);
				    line != 0 && cols[i] >= 0 && cols[i] < frame.cols)
					frame.at(cols[i], row) = TermCell{cp437ToUnicode(line), ink, paper, false};
		}
	}
	return layout;
}

void buildTooSmallFrame(int cols, int rows, int needCols, int needRows, CellFrame &frame)
{
	frame.reset(cols, rows);
	const std::string message =
	    "This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
	    " characters; the announcement needs at least " + std::to_string(needCols) + " x " +
	    std::to_string(needRows) + ". Please make it larger. Press Esc or q to leave.";
	// Word-wrapped to the width, centred.
	std::vector<std::string> lines;
	std::string line;
	size_t start = 0;
	while (start < message.size()) {
		size_t end = message.find(' ', start);
		if (end == std::string::npos)
			end = message.size();
		const std::string word = message.substr(start, end - start);
		if (!line.empty() && line.size() + 1 + word.size() > static_cast<size_t>(cols)) {
			lines.push_back(line);
			line.clear();
		}
		line += (line.empty() ? "" : " ") + word;
		start = end + 1;
	}
	if (!line.empty())
		lines.push_back(line);
	const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
	for (size_t i = 0; i < lines.size(); ++i) {
		const int length = static_cast<int>(lines[i].size());
		frame.putText(std::max(0, (cols - length) / 2), top + static_cast<int>(i), toU32(lines[i]));
	}
}

} // namespace placard::terminal
