// The text that the emulated screen shows, for the page's readers: the rows
// of the text screen, or the lines of text that the kit's font drew into a
// graphics screen, in UTF-8.
#pragma once

#include <optional>
#include <string>

#include "display/text_finder.h"
#include "pc/screen.h"

namespace placard {

struct ShownText {
	std::string utf8; // one line of the screen a line, from the top, '\n' between
	// The most common distance in pixels between the tops of lines that
	// follow each other (a document window's line pitch); 0 when no two
	// lines do.
	int linePitch = 0;
};

class ScreenText {
public:
	ShownText read(const Screen &screen);

private:
	std::optional<terminal::TextFinder> finder_;
	int finderCellHeight_ = 0;
};

// Code page 437 as the screen shows it, in UTF-8 (0 as a blank).
void appendCp437AsUtf8(std::string &out, uint8_t byte);

} // namespace placard
