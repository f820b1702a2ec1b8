// Laying out converted texts for where they are shown: a document's
// paragraphs reflowed to the width of its window, and a page's lines of
// exactly 80 characters written without the line end that the cursor's
// wrap makes already.
#pragma once

#include <string>

#include "tool/text/text_conversion.h"

namespace placard {

struct ReflowCount {
	int paragraphs = 0; // paragraphs of two or more lines that were joined
	int wrapped = 0;    // lines that were wider than the width
};

// Whether the document is laid out as art, as an NFO is: named *.nfo or
// *.diz, or at least half of its lines drawn rather than written (box-drawing
// or block characters, or more signs than letters). Such a document is
// neither wrapped nor reflowed.
bool looksLikeArt(const ConvertedText &text, const std::string &name);

// The display width of the widest line.
int widestLine(const ConvertedText &text);

// True when a line, other than one of box-drawing characters, is wider than
// `width` display characters: the document needs reflowing.
bool widerThan(const ConvertedText &text, int width);

// Wraps the document's lines at spaces to at most `width` display
// characters (a tab counts five); a word longer than that is broken. Lines
// that fit stay as they are. Returns how many lines were wrapped.
int wrapLines(ConvertedText &text, int width);

// Joins the lines of each paragraph of prose and wraps them again at spaces
// to `width`:
// - a blank line ends a paragraph, and stays;
// - a line that ends short of the text's right margin (where nine lines in
//   ten end), so that the next line's first word would have fitted, ends its
//   paragraph: a command, an address, a line of a poem;
// - a list item (after its indent "-", "*" or a bullet, or a number or a
//   letter with "." or ")", and a space) starts a paragraph of its own;
// - a paragraph's first line keeps its indent, the lines after it take the
//   indent of its second line (a list item of one line: the indent of its
//   text);
// - a line with a different indent from the paragraph's continuation starts
//   another paragraph;
// - a centred line (indented by 8 or more, in the middle of the margin) that
//   stands alone is centred again in `width`;
// - a line with box-drawing characters is kept as it is; one with two
//   spaces or more inside it (other than after a full stop), a table's or
//   art's, is kept as it is where it fits and wrapped alone where it does
//   not, as is one with a tab.
ReflowCount reflowLines(ConvertedText &text, int width);

// The page's lines of exactly 80 characters followed by another line lose
// their CR LF: the cursor goes to the next row when it writes the 80th.
// Returns how many.
int dropWrappedLineEnds(ConvertedText &page);

} // namespace placard
