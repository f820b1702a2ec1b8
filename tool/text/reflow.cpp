// Paragraphs reflowed to a window's width, and a page's full lines.
#include "tool/text/reflow.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace placard {

namespace {

using Line = std::vector<uint8_t>;

constexpr int CENTRED_INDENT = 8;
// A paragraph's line ends near its right margin: the next line's first word
// would have taken it beyond the margin less this.
constexpr int MARGIN_SLACK = 8;
constexpr int ART_SHARE_PERCENT = 50; // of a document's lines, for it to be art
constexpr int PAGE_COLUMNS = 80;
constexpr uint8_t BULLET = 0xF9; // where UTF-8's bullet lands in code page 437

// A byte's width in the text window: a tab shows as five spaces.
int displayWidth(uint8_t b)
{
	return b == 9 ? 5 : b < 32 ? 0 : 1;
}

int widthOf(const Line &line)
{
	int n = 0;
	for (uint8_t b : line)
		n += displayWidth(b);
	return n;
}

int indentOf(const Line &line)
{
	int n = 0;
	while (n < static_cast<int>(line.size()) && line[static_cast<std::size_t>(n)] == ' ')
		++n;
	return n;
}

bool blank(const Line &line)
{
	return indentOf(line) == static_cast<int>(line.size());
}

bool boxDrawing(const Line &line)
{
	return std::any_of(line.begin(), line.end(), [](uint8_t b) { return b >= 0xB0 && b <= 0xDF; });
}

bool hasTab(const Line &line)
{
	return std::find(line.begin(), line.end(), uint8_t{9}) != line.end();
}

// Two spaces or more inside the line, other than after the end of a
// sentence (". ", ".) "): the columns of a table, or art.
bool aligned(const Line &line)
{
	const auto sentenceEnd = [&](std::size_t i) {
		while (i > 0 && (line[i] == ')' || line[i] == '"' || line[i] == '\''))
			--i;
		const uint8_t c = line[i];
		return c == '.' || c == '!' || c == '?' || c == ':' || c == ';';
	};
	for (std::size_t i = static_cast<std::size_t>(indentOf(line)); i + 2 < line.size(); ++i)
		if (line[i] != ' ' && line[i + 1] == ' ' && line[i + 2] == ' ') {
			std::size_t j = i + 1;
			while (j < line.size() && line[j] == ' ')
				++j;
			if (j < line.size() && (!sentenceEnd(i) || j - i - 1 > 2))
				return true;
		}
	return false;
}

// A line drawn rather than written: box-drawing or block characters, or
// more signs than letters and digits (an ASCII logo's |_/\).
bool artLine(const Line &line)
{
	if (boxDrawing(line))
		return true;
	int letters = 0, signs = 0;
	for (uint8_t b : line)
		if (b >= 0x80 || std::isalnum(b))
			++letters;
		else if (b != ' ')
			++signs;
	return signs > letters;
}

int firstWordWidth(const Line &line)
{
	const int indent = indentOf(line);
	int n = 0;
	while (indent + n < static_cast<int>(line.size()) &&
	       line[static_cast<std::size_t>(indent + n)] != ' ')
		++n;
	return n;
}

enum class Marker { None, Bullet, Number, Letter };

// The list item's marker at the line's indent, with the width of the marker
// and the spaces after it.
Marker markerOf(const Line &line, int &width)
{
	const std::size_t at = static_cast<std::size_t>(indentOf(line));
	const auto spaceAt = [&](std::size_t i) { return i < line.size() && line[i] == ' '; };
	const auto end = [&](std::size_t i) {
		while (spaceAt(i))
			++i;
		width = static_cast<int>(i - at);
	};
	if (at >= line.size())
		return Marker::None;
	const uint8_t c = line[at];
	if ((c == '-' || c == '*' || c == BULLET) && spaceAt(at + 1)) {
		end(at + 1);
		return Marker::Bullet;
	}
	std::size_t i = at;
	while (i < line.size() && i - at < 3 && line[i] >= '0' && line[i] <= '9')
		++i;
	if (i > at && i < line.size() && (line[i] == '.' || line[i] == ')') && spaceAt(i + 1)) {
		end(i + 1);
		return Marker::Number;
	}
	if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && at + 1 < line.size() &&
	    line[at + 1] == ')' && spaceAt(at + 2)) {
		end(at + 2);
		return Marker::Letter;
	}
	return Marker::None;
}

bool endsWithColon(const Line &line)
{
	std::size_t n = line.size();
	while (n > 0 && line[n - 1] == ' ')
		--n;
	return n > 0 && line[n - 1] == ':';
}

class Reflower {
public:
	Reflower(int width, int margin) : width_(width), margin_(margin) {}

	void add(const Line &line, const Line *previous);
	std::vector<Line> finish()
	{
		flush();
		return std::move(out_);
	}
	int joined() const { return joined_; }
	void lookAhead(const Line *next) { next_ = next; }

private:
	void flush();
	void emitWords(const std::vector<Line> &words, int first, int rest);
	void centre(const Line &line);
	// Indented so that it stands in the middle of the text's margin.
	bool centred(const Line &line) const
	{
		const int indent = indentOf(line);
		const int text = widthOf(line) - indent;
		return indent >= CENTRED_INDENT && std::abs(2 * indent + text - margin_) <= MARGIN_SLACK;
	}

	int width_;
	int margin_; // where the text's lines end: the right margin it was written to
	std::vector<Line> out_;
	// The paragraph being gathered.
	std::vector<Line> words_;
	int lines_ = 0;
	int firstIndent_ = 0;
	int restIndent_ = 0;
	Marker marker_ = Marker::None;
	int hanging_ = 0; // a list item's text indent
	int joined_ = 0;
	const Line *next_ = nullptr;
};

std::vector<Line> wordsOf(const Line &line)
{
	std::vector<Line> words;
	Line word;
	for (uint8_t b : line) {
		if (b == ' ') {
			if (!word.empty())
				words.push_back(std::move(word));
			word.clear();
		} else {
			word.push_back(b);
		}
	}
	if (!word.empty())
		words.push_back(std::move(word));
	return words;
}

void Reflower::add(const Line &line, const Line *previous)
{
	const bool alone = !previous || blank(*previous) ||
	                   (next_ && (blank(*next_) || indentOf(*next_) != indentOf(line)));
	if (blank(line) || boxDrawing(line) || hasTab(line) || aligned(line) ||
	    (centred(line) && alone)) {
		flush();
		if (blank(line) || boxDrawing(line) || (aligned(line) && widthOf(line) <= width_)) {
			out_.push_back(line);
		} else if (hasTab(line) || aligned(line)) {
			ConvertedText one;
			one.lines.push_back(line);
			wrapLines(one, width_);
			out_.insert(out_.end(), one.lines.begin(), one.lines.end());
		} else {
			centre(line);
		}
		return;
	}
	const int indent = indentOf(line);
	int markerWidth = 0;
	const Marker marker = markerOf(line, markerWidth);
	// A number or a letter starts an item after a blank line, a line that
	// ends with a colon, or an item of its kind; elsewhere it is a
	// paragraph's word that happens to begin a line ("section\n7. This").
	const bool item = marker == Marker::Bullet ||
	                  (marker != Marker::None && (lines_ == 0 || marker == marker_ ||
	                                              (previous && endsWithColon(*previous))));
	// Prose goes on: the line before ended where the next word would not
	// have fitted. A line that ends short of that was ended on purpose (a
	// command, an address, a line of a poem) and keeps its end.
	const bool prose =
	    previous && widthOf(*previous) + 1 + firstWordWidth(line) > margin_ - MARGIN_SLACK;
	bool starts = lines_ == 0 || item || !prose;
	if (!starts && marker_ != Marker::None)
		starts = indent < firstIndent_; // back out of the item
	else if (!starts && lines_ >= 2)
		starts = indent != restIndent_;
	if (starts) {
		flush();
		firstIndent_ = indent;
		restIndent_ = item ? indent + markerWidth : indent;
		marker_ = item ? marker : Marker::None;
		hanging_ = restIndent_;
	} else if (lines_ == 1) {
		restIndent_ = indent;
	}
	++lines_;
	for (Line &w : wordsOf(line))
		words_.push_back(std::move(w));
}

void Reflower::flush()
{
	if (lines_ == 0)
		return;
	if (lines_ > 1)
		++joined_;
	emitWords(words_, firstIndent_, lines_ > 1 ? restIndent_ : hanging_);
	words_.clear();
	lines_ = 0;
	marker_ = Marker::None;
}

void Reflower::emitWords(const std::vector<Line> &words, int first, int rest)
{
	// An indent that leaves less than half the width goes.
	if (first * 2 > width_)
		first = 0;
	if (rest * 2 > width_)
		rest = 0;
	Line line(static_cast<std::size_t>(first), ' ');
	bool empty = true;
	const auto put = [&](const Line &word) {
		line.insert(line.end(), word.begin(), word.end());
		empty = false;
	};
	for (const Line &whole : words) {
		Line word = whole;
		while (true) {
			const int room = width_ - static_cast<int>(line.size()) - (empty ? 0 : 1);
			if (static_cast<int>(word.size()) <= room) {
				if (!empty)
					line.push_back(' ');
				put(word);
				break;
			}
			if (!empty) {
				out_.push_back(std::move(line));
				line.assign(static_cast<std::size_t>(rest), ' ');
				empty = true;
				continue;
			}
			// A word longer than the line: broken.
			const std::size_t cut = static_cast<std::size_t>(std::max(room, 1));
			put(Line(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(cut)));
			word.erase(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(cut));
			out_.push_back(std::move(line));
			line.assign(static_cast<std::size_t>(rest), ' ');
			empty = true;
			if (word.empty())
				break;
		}
	}
	if (!empty)
		out_.push_back(std::move(line));
}

void Reflower::centre(const Line &line)
{
	const std::size_t before = out_.size();
	emitWords(wordsOf(line), 0, 0);
	for (std::size_t i = before; i < out_.size(); ++i) {
		Line &l = out_[i];
		const int pad = std::max(0, (width_ - static_cast<int>(l.size())) / 2);
		l.insert(l.begin(), static_cast<std::size_t>(pad), ' ');
	}
}

void joinBytes(ConvertedText &text, const std::vector<bool> &keepEnd)
{
	text.bytes.clear();
	for (std::size_t k = 0; k < text.lines.size(); ++k) {
		if (k > 0 && keepEnd[k - 1]) {
			text.bytes.push_back(13);
			text.bytes.push_back(10);
		}
		text.bytes.insert(text.bytes.end(), text.lines[k].begin(), text.lines[k].end());
	}
}

} // namespace

int wrapLines(ConvertedText &text, int width)
{
	if (width < 1)
		return 0;
	int wrapped = 0;
	std::vector<std::vector<uint8_t>> out;
	for (std::vector<uint8_t> &line : text.lines) {
		if (widthOf(line) <= width) {
			out.push_back(std::move(line));
			continue;
		}
		++wrapped;
		// Continuation lines keep the paragraph's indent, unless it is wide.
		std::size_t indent = 0;
		while (indent < line.size() && line[indent] == ' ')
			++indent;
		if (static_cast<int>(indent) * 2 > width)
			indent = 0;
		std::vector<uint8_t> rest = line;
		while (true) {
			int shown = 0;
			std::size_t fits = 0; // bytes that fit in the width
			while (fits < rest.size() && shown + displayWidth(rest[fits]) <= width)
				shown += displayWidth(rest[fits++]);
			// Something beyond the indent goes on every line, even a tab
			// that is wider than the room left.
			fits = std::max(fits, indent + 1);
			if (fits >= rest.size()) {
				out.push_back(std::move(rest));
				break;
			}
			// The last space within the width, after the indent and some text.
			const std::size_t start = indent;
			std::size_t cut = fits;
			while (cut > start && rest[cut] != ' ')
				--cut;
			std::size_t next = 0;
			if (cut > start && rest[cut] == ' ') {
				next = cut;
				while (next < rest.size() && rest[next] == ' ')
					++next;
				while (cut > 0 && rest[cut - 1] == ' ')
					--cut;
			} else {
				cut = std::max<std::size_t>(fits, 1); // one long word: broken
				next = cut;
			}
			out.emplace_back(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(cut));
			std::vector<uint8_t> tail(indent, ' ');
			tail.insert(tail.end(), rest.begin() + static_cast<std::ptrdiff_t>(next), rest.end());
			rest = std::move(tail);
			if (rest.size() == indent) // only blanks were left
				break;
		}
	}
	text.lines = std::move(out);
	joinBytes(text, std::vector<bool>(text.lines.size(), true));
	return wrapped;
}

bool looksLikeArt(const ConvertedText &text, const std::string &name)
{
	std::string extension = std::filesystem::path(name).extension().string();
	std::transform(extension.begin(), extension.end(), extension.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	if (extension == ".nfo" || extension == ".diz")
		return true;
	int lines = 0, art = 0;
	for (const Line &l : text.lines)
		if (!blank(l)) {
			++lines;
			art += artLine(l);
		}
	return lines > 0 && art * 100 >= lines * ART_SHARE_PERCENT;
}

int widestLine(const ConvertedText &text)
{
	int widest = 0;
	for (const Line &l : text.lines)
		widest = std::max(widest, widthOf(l));
	return widest;
}

bool widerThan(const ConvertedText &text, int width)
{
	return std::any_of(text.lines.begin(), text.lines.end(),
	                   [width](const Line &l) { return widthOf(l) > width && !boxDrawing(l); });
}

ReflowCount reflowLines(ConvertedText &text, int width)
{
	ReflowCount count;
	if (width < 1)
		return count;
	// The margin: nine lines in ten end within it.
	std::vector<int> widths;
	for (const Line &l : text.lines) {
		if (!blank(l))
			widths.push_back(widthOf(l));
		count.wrapped += widthOf(l) > width && !boxDrawing(l);
	}
	std::sort(widths.begin(), widths.end());
	const int margin = widths.empty() ? width : widths[widths.size() * 9 / 10];
	Reflower r(width, margin);
	for (std::size_t i = 0; i < text.lines.size(); ++i) {
		r.lookAhead(i + 1 < text.lines.size() ? &text.lines[i + 1] : nullptr);
		r.add(text.lines[i], i > 0 ? &text.lines[i - 1] : nullptr);
	}
	text.lines = r.finish();
	count.paragraphs = r.joined();
	joinBytes(text, std::vector<bool>(text.lines.size(), true));
	return count;
}

int dropWrappedLineEnds(ConvertedText &page)
{
	std::vector<bool> keepEnd(page.lines.size(), true);
	int dropped = 0;
	for (std::size_t k = 0; k + 1 < page.lines.size(); ++k) {
		// Where the cursor stands after the line, as the page's console
		// moves it.
		int column = 0;
		for (uint8_t b : page.lines[k])
			column = b == 8 ? std::max(0, column - 1) : b == 13 ? 0 : b == 7 ? column : column + 1;
		if (column > 0 && column % PAGE_COLUMNS == 0) {
			keepEnd[k] = false;
			++dropped;
		}
	}
	if (dropped > 0)
		joinBytes(page, keepEnd);
	return dropped;
}

} // namespace placard
