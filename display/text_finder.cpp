// The text finder. Every pixel position is tried as the top left of a
// glyph cell; plain cells are skipped at once through the run lengths of
// equal pixels, cells of three or more colours as soon as the third shows,
// and two-colour cells as soon as a row has a pattern that no glyph has
// there. What is left is looked up whole. Matches 8 pixels apart on the
// same row, in the same two colours, with cells of plain paper between
// them, make a line; overlapping lines give way to longer ones.
#include "display/text_finder.h"

#include <algorithm>
#include <utility>

#include "pc/font.h"

namespace placard::terminal {

namespace {

constexpr int CELL_WIDTH = 8;

bool isLetterOrDigit(uint8_t c)
{
	return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
	       (c >= 128 && c <= 154) || (c >= 160 && c <= 165);
}

// The order in which codes claim a bitmap that several share: the
// printable ASCII first.
std::vector<int> codePreference()
{
	std::vector<int> order;
	for (int c = 32; c < 127; ++c)
		order.push_back(c);
	for (int c = 128; c < 256; ++c)
		order.push_back(c);
	for (int c = 1; c < 32; ++c)
		order.push_back(c);
	order.push_back(127);
	return order;
}

struct Match {
	int x = 0;
	int y = 0;
	uint8_t code = 0;
	uint8_t ink = 0;
	uint8_t paper = 0;
};

} // namespace

GlyphFont kitFont(int cellHeight)
{
	GlyphFont font;
	font.cellHeight = cellHeight == 8 || cellHeight == 14 ? cellHeight : 16;
	for (int code = 0; code < 256; ++code) {
		const uint8_t *rows = glyphRows(font.cellHeight, static_cast<uint8_t>(code));
		for (int r = 0; r < font.cellHeight; ++r)
			font.rows[static_cast<size_t>(code)][static_cast<size_t>(r)] = rows[r];
	}
	return font;
}

TextFinder::TextFinder(const GlyphFont &font) : cellHeight_(std::clamp(font.cellHeight, 1, 16))
{
	for (const int code : codePreference()) {
		const auto &rows = font.rows[static_cast<size_t>(code)];
		Key key;
		bool blank = true;
		for (int r = 0; r < cellHeight_; ++r) {
			const uint64_t row = rows[static_cast<size_t>(r)];
			blank = blank && row == 0;
			if (r < 8)
				key.low |= row << (8 * r);
			else
				key.high |= row << (8 * (r - 8));
		}
		if (blank)
			continue;
		glyphs_.push_back({key, static_cast<uint8_t>(code)});
		for (int r = 0; r < cellHeight_; ++r)
			rowPatterns_[static_cast<size_t>(r)][rows[static_cast<size_t>(r)]] = true;
	}
	// A bitmap that several codes share goes to the first in the order of
	// preference: the stable sort keeps it first among its equals.
	std::stable_sort(glyphs_.begin(), glyphs_.end(),
	                 [](const Glyph &l, const Glyph &r) { return l.key < r.key; });
	glyphs_.erase(std::unique(glyphs_.begin(), glyphs_.end(),
	                          [](const Glyph &l, const Glyph &r) { return l.key == r.key; }),
	              glyphs_.end());
}

int TextFinder::glyphCode(const Key &key) const
{
	const auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), key,
	                                 [](const Glyph &g, const Key &k) { return g.key < k; });
	return it != glyphs_.end() && it->key == key ? it->code : -1;
}

std::vector<FoundText> TextFinder::find(const std::vector<uint8_t> &pixels, int width,
                                        int height) const
{
	const int h = cellHeight_;
	std::vector<FoundText> found;
	if (width < CELL_WIDTH || height < h ||
	    pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
		return found;
	const auto at = [&](int x, int y) {
		return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
	};

	// plainRows[at(x, y)]: how many rows from y down have 8 pixels from x
	// all of the colour of (x, y).
	std::vector<uint8_t> run(static_cast<size_t>(width));
	std::vector<uint16_t> plainRows(pixels.size(), 0);
	for (int y = height - 1; y >= 0; --y) {
		run[static_cast<size_t>(width - 1)] = 1;
		for (int x = width - 2; x >= 0; --x) {
			const bool same = pixels[at(x, y)] == pixels[at(x + 1, y)];
			const uint8_t next = run[static_cast<size_t>(x + 1)];
			run[static_cast<size_t>(x)] = same ? static_cast<uint8_t>(std::min(next + 1, 255)) : 1;
		}
		for (int x = 0; x + CELL_WIDTH <= width; ++x) {
			if (run[static_cast<size_t>(x)] < CELL_WIDTH)
				continue;
			uint16_t below = 0;
			if (y + 1 < height && pixels[at(x, y + 1)] == pixels[at(x, y)])
				below = plainRows[at(x, y + 1)];
			plainRows[at(x, y)] = static_cast<uint16_t>(below + 1);
		}
	}
	const auto plainCell = [&](int x, int y) { return plainRows[at(x, y)] >= h; };

	// In the order of their pixel index, as they are found.
	std::vector<Match> matches;
	for (int y0 = 0; y0 + h <= height; ++y0) {
		for (int x0 = 0; x0 + CELL_WIDTH <= width; ++x0) {
			if (plainCell(x0, y0))
				continue;
			const uint8_t a = pixels[at(x0, y0)];
			int b = -1;
			bool aInk = true; // a is the ink, b the paper
			bool bInk = true;
			Key keyA;
			bool twoColours = true;
			for (int r = 0; r < h && twoColours && (aInk || bInk); ++r) {
				const uint8_t *row = &pixels[at(x0, y0 + r)];
				uint64_t pattern = 0;
				for (int i = 0; i < CELL_WIDTH; ++i) {
					const uint8_t v = row[i];
					if (v == a) {
						pattern |= 0x80u >> i;
					} else if (b < 0) {
						b = v;
					} else if (v != b) {
						twoColours = false;
						break;
					}
				}
				aInk = aInk && rowPatterns_[static_cast<size_t>(r)][static_cast<size_t>(pattern)];
				bInk = bInk &&
				       rowPatterns_[static_cast<size_t>(r)][static_cast<size_t>(~pattern & 0xffu)];
				if (r < 8)
					keyA.low |= pattern << (8 * r);
				else
					keyA.high |= pattern << (8 * (r - 8));
			}
			if (!twoColours || b < 0 || (!aInk && !bInk))
				continue;
			int codeA = -1;
			int codeB = -1;
			if (aInk)
				codeA = glyphCode(keyA);
			if (bInk) {
				Key keyB;
				const uint64_t rowsLow = h >= 8 ? ~0ull : ((1ull << (8 * h)) - 1);
				const uint64_t rowsHigh =
				    h > 8 ? ((h == 16) ? ~0ull : ((1ull << (8 * (h - 8))) - 1)) : 0;
				keyB.low = ~keyA.low & rowsLow;
				keyB.high = ~keyA.high & rowsHigh;
				codeB = glyphCode(keyB);
			}
			if (codeA < 0 && codeB < 0)
				continue;
			Match m;
			m.x = x0;
			m.y = y0;
			// Where both colours read as a glyph, the ink is the colour of
			// fewer pixels.
			const int inkA = __builtin_popcountll(keyA.low) + __builtin_popcountll(keyA.high);
			const bool takeA = codeA >= 0 && (codeB < 0 || inkA * 2 <= CELL_WIDTH * h);
			m.code = static_cast<uint8_t>(takeA ? codeA : codeB);
			m.ink = takeA ? a : static_cast<uint8_t>(b);
			m.paper = takeA ? static_cast<uint8_t>(b) : a;
			matches.push_back(m);
		}
	}

	// Lines of matches.
	std::vector<FoundText> candidates;
	const auto sameKind = [&](int x, int y, const Match &m) -> const Match * {
		if (x < 0 || x + CELL_WIDTH > width)
			return nullptr;
		const auto it = std::lower_bound(matches.begin(), matches.end(), std::pair{y, x},
		                                 [](const Match &n, std::pair<int, int> p) {
			                                 return std::pair{n.y, n.x} < p;
		                                 });
		if (it == matches.end() || it->x != x || it->y != y)
			return nullptr;
		return it->ink == m.ink && it->paper == m.paper ? &*it : nullptr;
	};
	for (const Match &m : matches) {
		if (sameKind(m.x - CELL_WIDTH, m.y, m) != nullptr)
			continue; // inside a line that starts further left
		FoundText line;
		line.x = m.x;
		line.top = m.y;
		line.ink = m.ink;
		line.paper = m.paper;
		line.text.push_back(m.code);
		bool hasLetter = isLetterOrDigit(m.code);
		int spaces = 0;
		for (int x = m.x + CELL_WIDTH; x + CELL_WIDTH <= width; x += CELL_WIDTH) {
			if (const Match *n = sameKind(x, m.y, m)) {
				line.text.insert(line.text.end(), static_cast<size_t>(spaces), uint8_t{' '});
				spaces = 0;
				line.text.push_back(n->code);
				hasLetter = hasLetter || isLetterOrDigit(n->code);
			} else if (plainCell(x, m.y) && pixels[at(x, m.y)] == m.paper) {
				++spaces;
			} else {
				break;
			}
		}
		if (hasLetter)
			candidates.push_back(std::move(line));
	}

	// Longer lines first; a line that overlaps one already taken is a
	// misreading of it.
	std::stable_sort(
	    candidates.begin(), candidates.end(),
	    [](const FoundText &l, const FoundText &r) { return l.text.size() > r.text.size(); });
	std::vector<uint8_t> taken(pixels.size(), 0);
	for (FoundText &line : candidates) {
		const int right = line.x + CELL_WIDTH * static_cast<int>(line.text.size());
		bool free = true;
		for (int y = line.top; y < line.top + h && free; ++y)
			for (int x = line.x; x < right && free; ++x)
				free = taken[at(x, y)] == 0;
		if (!free)
			continue;
		for (int y = line.top; y < line.top + h; ++y)
			std::fill(taken.begin() + static_cast<std::ptrdiff_t>(at(line.x, y)),
			          taken.begin() + static_cast<std::ptrdiff_t>(at(right - 1, y)) + 1,
			          uint8_t{1});
		found.push_back(std::move(line));
	}
	std::sort(found.begin(), found.end(), [](const FoundText &l, const FoundText &r) {
		return l.top != r.top ? l.top < r.top : l.x < r.x;
	});
	return found;
}

} // namespace placard::terminal
