// The document and the closing page of `placard build`: read, converted,
// wrapped, checked, and from an unpacked folder given back their own bytes.
#include <algorithm>

#include "package/package_format.h"
#include "tool/build/build_steps.h"
#include "tool/common/files.h"
#include "tool/common/tool_error.h"
#include "tool/text/reflow.h"

namespace placard::building {

namespace {

void checkDocument(const ConvertedText &doc, const std::string &name, const TextWindowSpec &w,
                   const WarningSink &warn)
{
	const std::size_t size = doc.bytes.size() + 1;
	if (size > BLOCK_SIZE)
		throw ToolError(name + ": the document takes " + std::to_string(size) +
		                " bytes with its END_OF_TEXT, more than the " + std::to_string(BLOCK_SIZE) +
		                " that the text window holds");
	const int fit = windowTextWidth(w);
	std::vector<int> overLimit, overWidth;
	for (std::size_t i = 0; i < doc.lines.size(); ++i) {
		const int n = displayLength(doc.lines[i].data(), doc.lines[i].size());
		if (n > LINE_LIMIT)
			overLimit.push_back(static_cast<int>(i + 1));
		else if (n > fit)
			overWidth.push_back(static_cast<int>(i + 1));
	}
	if (!overLimit.empty())
		warn(name + ": " + plural(overLimit.size(), "line ", "lines ") + joinLines(overLimit) +
		     plural(overLimit.size(), " is", " are") + " longer than " +
		     std::to_string(LINE_LIMIT) +
		     " characters (a tab counts 5); the window shows the first " +
		     std::to_string(LINE_LIMIT));
	if (!overWidth.empty())
		warn(name + ": " + plural(overWidth.size(), "line ", "lines ") + joinLines(overWidth) +
		     plural(overWidth.size(), " is", " are") + " wider than the window, which fits " +
		     std::to_string(std::max(fit, 0)) + " characters; the rest runs on beyond it");
}

// Whether the console writes part of a page's line on the next row: as it
// does, BS goes one column back (not past column 1), BEL shows nothing, and
// every other byte is a glyph; after column 80 the cursor is on the next row.
bool pageLineWraps(const std::vector<uint8_t> &line)
{
	int column = 1;
	bool nextRow = false;
	for (const uint8_t b : line) {
		if (b == 8) {
			column = std::max(1, column - 1);
		} else if (b != 7) {
			if (nextRow)
				return true;
			if (++column > 80)
				column = 1, nextRow = true;
		}
	}
	return false;
}

void checkPage(const ConvertedText &page, const std::string &name, const WarningSink &warn)
{
	std::vector<int> wraps;
	for (std::size_t i = 0; i < page.lines.size(); ++i)
		if (pageLineWraps(page.lines[i]))
			wraps.push_back(static_cast<int>(i + 1));
	if (!wraps.empty())
		warn(name + ": " + plural(wraps.size(), "line ", "lines ") + joinLines(wraps) +
		     plural(wraps.size(), " is", " are") + " longer than the screen's 80 columns and wrap");
	bool scrolls = false;
	const int rows = pageRowsUsed(page.bytes, scrolls);
	if (rows > 24 || scrolls)
		warn(name + ": the page reaches row " + std::to_string(rows) +
		     " of the screen; the page has rows 1 to 24 (row 25 holds the prompt)" +
		     (scrolls ? ", and the text scrolls the screen" : ""));
}

ConvertedText loadDocument(const Sources &s, const TextWindowSpec &window, TextEncoding encoding,
                           std::string &name, const WarningSink &warn)
{
	const BuildOptions &o = s.o;
	name = o.document ? *o.document : fileInFolder(*o.from, "document", *s.recipe.document);
	// A document from an unpacked folder is the Package's own: its lines
	// and tabs stay as they were.
	const bool fromRecipe = !o.document;
	TextOptions t;
	t.kind = TextKind::Document;
	t.encoding = encoding;
	t.charset = s.r.charset;
	t.replace = o.replace;
	t.keepTabs = o.keepTabs || fromRecipe;
	// Text that unpack wrote holds no SAUCE record, only what may look like one.
	t.sauce = !fromRecipe;
	ConvertedText document = convertText(readTextFile(name, DOCUMENT_READ_LIMIT), name, t);
	for (const std::string &w : document.warnings)
		warn(w);
	if (o.keepTabs && document.tabsKept > 0)
		warn(name + ": " + std::to_string(document.tabsKept) +
		     plural(document.tabsKept, " tab", " tabs") +
		     " kept (--keep-tabs); the window shows each as 5 spaces");
	const int width = std::min(windowTextWidth(window), LINE_LIMIT);
	// An NFO keeps its lines: wrapped or joined, its art would be ruined.
	const bool art = !fromRecipe && !s.r.wrap.value_or(false) && looksLikeArt(document, name);
	if (art) {
		if (const int widest = widestLine(document); widest > width && width >= 1)
			warn(name +
			     ": laid out as art (an NFO), so its lines are kept as they are, but they "
			     "are up to " +
			     std::to_string(widest) + " characters wide and the window fits " +
			     std::to_string(width) +
			     ": a wider window (--window), a mode with more columns (--mode), or the art "
			     "as the picture (--art) shows them whole");
		if (o.noReflow)
			warn("--no-reflow has no effect: " + name + " is laid out as art and kept as it is");
	} else if (s.r.wrap.value_or(!fromRecipe) && width >= 1) {
		ReflowCount count;
		if (!o.noReflow && widerThan(document, width))
			count = reflowLines(document, width);
		else
			count.wrapped = wrapLines(document, width);
		if (count.paragraphs > 0)
			warn(name + ": " + std::to_string(count.paragraphs) +
			     plural(count.paragraphs, " paragraph", " paragraphs") +
			     " reflowed to the window's " + std::to_string(width) +
			     " characters (--no-reflow wraps the lines without joining them, --no-wrap keeps "
			     "them)");
		else if (count.wrapped > 0)
			warn(name + ": " + std::to_string(count.wrapped) +
			     plural(count.wrapped, " line", " lines") + " wrapped to the window's " +
			     std::to_string(width) + " characters (--no-wrap keeps them)");
	} else if (o.noReflow && !s.r.wrap.value_or(!fromRecipe)) {
		warn("--no-reflow has no effect without wrapping");
	}
	if (fromRecipe && !applyLineEnds(document, s.recipe.documentLineEnds))
		warn(s.inFrom("announcement.json") + ": documentLineEnds lists " +
		     std::to_string(s.recipe.documentLineEnds.each.size()) + " line ends, but " + name +
		     " has " + std::to_string(document.lines.size()) + " lines; they end with CR LF");
	// The bytes that the window does not show go back where they stood.
	if (fromRecipe && !s.recipe.documentHiddenBytes.empty()) {
		std::vector<uint8_t> bytes = document.bytes;
		bool fits = true;
		for (const auto &[at, byte] : s.recipe.documentHiddenBytes) {
			if (at > bytes.size()) {
				fits = false;
				break;
			}
			bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), byte);
		}
		if (fits)
			document.bytes = std::move(bytes);
		else
			warn(s.inFrom("announcement.json") + ": documentHiddenBytes does not fit " + name +
			     ", which was changed; its hidden bytes are left out");
	}
	checkDocument(document, name, window, warn);
	return document;
}

constexpr int PAGE_ROWS = 24; // of the screen's 25, above the prompt
constexpr int PAGE_COLUMNS = 80;

// The rows of the page that the screen shows, when it is longer than the
// screen: 24 from row `top` (the console would scroll and leave the last 24,
// so that an NFO's logo was never seen). Whole lines are kept; a line's rows
// are as the console writes it, with the line end after a full line of 80
// dropped unless it is kept.
void keepPageRows(ConvertedText &page, const std::string &name, int top, bool keepLineEnds,
                  const WarningSink &warn)
{
	std::vector<int> firstRow;
	int row = 1;
	for (const std::vector<uint8_t> &line : page.lines) {
		firstRow.push_back(row);
		int column = 0, widest = 0;
		for (uint8_t b : line) {
			column = b == 8 ? std::max(0, column - 1) : b == 13 ? 0 : b == 7 ? column : column + 1;
			widest = std::max(widest, column);
		}
		const int rows = std::max(1, (widest + PAGE_COLUMNS - 1) / PAGE_COLUMNS);
		row += rows + (keepLineEnds && widest > 0 && widest % PAGE_COLUMNS == 0 ? 1 : 0);
	}
	const int rows = row - 1;
	if (rows <= PAGE_ROWS && top == 1)
		return;
	if (top > rows)
		throw UsageError("--page-top " + std::to_string(top) + ": " + name + " has rows 1 to " +
		                 std::to_string(rows));
	std::size_t first = 0;
	while (first + 1 < page.lines.size() && firstRow[first + 1] <= top)
		++first;
	const auto lastRow = [&](std::size_t k) {
		return (k + 1 < firstRow.size() ? firstRow[k + 1] : row) - 1;
	};
	std::size_t end = first + 1;
	while (end < page.lines.size() && lastRow(end) - firstRow[first] < PAGE_ROWS)
		++end;
	const int shownFrom = firstRow[first];
	const int shownTo = std::min(rows, shownFrom + PAGE_ROWS - 1);
	if (rows > PAGE_ROWS)
		warn(name + ": the page is " + std::to_string(rows) +
		     " rows long, longer than the screen's " + std::to_string(PAGE_ROWS) +
		     " (row 25 holds the prompt); the page shows rows " + std::to_string(shownFrom) +
		     " to " + std::to_string(shownTo) + " (--page-top N starts at row N)");
	page.lines =
	    std::vector<std::vector<uint8_t>>(page.lines.begin() + static_cast<std::ptrdiff_t>(first),
	                                      page.lines.begin() + static_cast<std::ptrdiff_t>(end));
	page.bytes.clear();
	for (std::size_t k = 0; k < page.lines.size(); ++k) {
		if (k > 0)
			page.bytes.insert(page.bytes.end(), {13, 10});
		page.bytes.insert(page.bytes.end(), page.lines[k].begin(), page.lines[k].end());
	}
}

ConvertedText loadPage(const Sources &s, TextEncoding encoding, std::string &name,
                       const WarningSink &warn)
{
	const BuildOptions &o = s.o;
	name = o.page ? *o.page : fileInFolder(*o.from, "page.file", *s.recipe.page);
	TextOptions t;
	t.kind = TextKind::Page;
	t.encoding = encoding;
	t.charset = s.r.charset;
	t.replace = o.replace;
	t.sauce = o.page.has_value();
	ConvertedText page = convertText(readTextFile(name, PAGE_READ_LIMIT), name, t);
	for (const std::string &w : page.warnings)
		warn(w);
	// A page from an unpacked folder is the Package's own: its bytes stay.
	if (o.page)
		keepPageRows(page, name, o.pageTop.value_or(1), o.keepLineEnds, warn);
	if (!o.keepLineEnds && o.page)
		if (const int dropped = dropWrappedLineEnds(page))
			warn(name + ": " + std::to_string(dropped) + plural(dropped, " line", " lines") +
			     " of exactly 80 characters written without " +
			     plural(dropped, "its CR LF", "their CR LF") +
			     ": the cursor's wrap at column 80 ends " + plural(dropped, "it", "them") +
			     " already, and the page shows them single-spaced (--keep-line-ends keeps the "
			     "bytes)");
	if (!o.page) {
		const std::string recipe = s.inFrom("announcement.json");
		if (!applyLineEnds(page, s.recipe.pageLineEnds))
			warn(recipe + ": page.lineEnds lists " +
			     std::to_string(s.recipe.pageLineEnds.each.size()) + " line ends, but " + name +
			     " has " + std::to_string(page.lines.size()) + " lines; they end with CR LF");
		// The page's bytes 0 stand as spaces in page.txt; where the text
		// still has its spaces there, they are bytes 0 again.
		const std::vector<std::size_t> &zeros = s.recipe.pageZeroBytes;
		if (std::all_of(zeros.begin(), zeros.end(), [&](std::size_t at) {
			    return at < page.bytes.size() && page.bytes[at] == ' ';
		    }))
			for (const std::size_t at : zeros)
				page.bytes[at] = 0;
		else
			warn(recipe + ": page.zeroBytes does not fit " + name +
			     ", which was changed; its spaces stay spaces");
	}
	checkPage(page, name, warn);
	return page;
}

} // namespace

Texts loadTexts(const Sources &s, const WindowPlan &window, const WarningSink &warn)
{
	const BuildOptions &o = s.o;
	Texts texts;
	const TextEncoding encoding = s.r.encoding;
	if (window.wanted)
		texts.document = loadDocument(s, window.spec, encoding, texts.documentName, warn);
	if (o.page || (o.from && s.recipe.hasPage))
		texts.page = loadPage(s, encoding, texts.pageName, warn);
	else if (o.pageColors || o.pageBlink)
		warn("--page-colors and --page-blink have no effect without --page");
	if (!window.wanted && (o.wrap || o.noWrap || o.keepTabs))
		warn("--wrap, --no-wrap and --keep-tabs have no effect without --document");
	return texts;
}

std::pair<uint8_t, uint8_t> choosePageColors(const Sources &s)
{
	const BuildOptions &o = s.o;
	PageColors colors;
	bool blink = o.pageBlink;
	if (s.r.pageColors) {
		colors = *s.r.pageColors;
	} else {
		colors.background = s.recipe.pageBackground.value_or(0) & 7;
		colors.text = s.recipe.pageText.value_or(7);
		if (colors.text > 15) {
			colors.text &= 15; // a raw pageTextColor with the blink added
			blink = true;
		}
		blink = blink || s.recipe.pageBlink;
	}
	return {static_cast<uint8_t>(colors.background),
	        static_cast<uint8_t>(colors.text + (blink ? 16 : 0))};
}

} // namespace placard::building
