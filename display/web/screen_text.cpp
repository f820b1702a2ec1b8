// The screen's text. The text screen is read cell by cell and each row
// loses its trailing blanks, the screen its trailing blank rows. A graphics
// screen is read by the text finder; runs on one pixel row make one line,
// left to right, a blank between them.
#include "display/web/private/screen_text.h"

#include <algorithm>
#include <map>
#include <vector>

#include "pc/cp437.h"

namespace placard {

void appendCp437AsUtf8(std::string &out, uint8_t byte)
{
	appendUtf8(out, byte == 0 ? U' ' : cp437ToUnicode(byte));
}

namespace {

void trimLine(std::string &text, size_t lineStart)
{
	size_t end = text.size();
	while (end > lineStart && text[end - 1] == ' ')
		--end;
	text.resize(end);
}

std::string textScreen(const Screen &screen)
{
	std::string out;
	size_t keep = 0; // the end of the last row with text
	for (int row = 1; row <= TEXT_ROWS; ++row) {
		if (row > 1)
			out += '\n';
		const size_t start = out.size();
		for (int col = 1; col <= TEXT_COLUMNS; ++col)
			appendCp437AsUtf8(out, screen.cell(col, row).ch);
		trimLine(out, start);
		if (out.size() > start)
			keep = out.size();
	}
	out.resize(keep);
	return out;
}

} // namespace

ShownText ScreenText::read(const Screen &screen)
{
	ShownText shown;
	if (screen.kind == ScreenKind::Text) {
		shown.utf8 = textScreen(screen);
		return shown;
	}
	if (!finder_ || finderCellHeight_ != screen.cellHeight) {
		finder_.emplace(terminal::kitFont(screen.cellHeight));
		finderCellHeight_ = screen.cellHeight;
	}
	std::vector<terminal::FoundText> found =
	    finder_->find(screen.pixels, screen.width, screen.height);
	std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
		return a.top != b.top ? a.top < b.top : a.x < b.x;
	});
	std::map<int, int> pitches; // distance between line tops: how often
	for (size_t i = 0; i < found.size(); ++i) {
		const bool sameLine = i > 0 && found[i].top == found[i - 1].top;
		if (i > 0 && !sameLine) {
			++pitches[found[i].top - found[i - 1].top];
			shown.utf8 += '\n';
		} else if (sameLine) {
			shown.utf8 += ' ';
		}
		const size_t start = shown.utf8.size();
		for (const uint8_t c : found[i].text)
			appendCp437AsUtf8(shown.utf8, c);
		trimLine(shown.utf8, start);
	}
	int best = 0;
	for (const auto &[pitch, count] : pitches)
		if (count >= 2 && (best == 0 || count > pitches[best]))
			best = pitch;
	shown.linePitch = best;
	return shown;
}

} // namespace placard
