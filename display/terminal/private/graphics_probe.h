// Asking the terminal what it can draw: whether it shows sixel images or the
// kitty graphics protocol, and how large its cells are in pixels. The
// answers come back among the keys that the recipient may type meanwhile;
// those are kept for the presentation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/settings.h"

namespace placard::terminal {

class TtySession;

enum class GraphicsProtocol { Blocks, Sixel, Kitty };

// The questions, in the order they are answered: the kitty graphics query
// (an image of one pixel that is only checked, never kept), the largest
// sixel image (XTSMGRAPHICS), the text area and a cell in pixels, and last
// the primary device attributes, which every terminal answers, so that its
// answer ends the wait.
constexpr char GRAPHICS_QUERY[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
                                  "\x1b[?2;1;0S\x1b[14t\x1b[16t\x1b[c";

struct GraphicsAnswers {
	bool attributes = false; // the device attributes came: nothing more will
	bool sixel = false;      // they list sixel graphics (4)
	bool kitty = false;      // the kitty query was answered OK
	int sixelMaxW = 0;       // the largest sixel image; 0: not told
	int sixelMaxH = 0;
	int areaW = 0; // the text area in pixels (CSI 14 t); 0: not told
	int areaH = 0;
	int cellW = 0; // a cell in pixels (CSI 16 t); 0: not told
	int cellH = 0;
};

// Takes the answers out of what the terminal sends; every other byte is
// kept, in order, as the keys that it is.
class AnswerReader {
public:
	void feed(const uint8_t *bytes, size_t count);
	// No more answers will come: what is held back is keys too.
	void finish();
	bool complete() const { return answers_.attributes; }
	const GraphicsAnswers &answers() const { return answers_; }
	const std::vector<uint8_t> &keys() const { return keys_; }

private:
	void scan();
	// The length of the answer at `at` (0: not an answer, -1: cut short).
	long answerAt(size_t at);

	GraphicsAnswers answers_;
	std::vector<uint8_t> held_;
	std::vector<uint8_t> keys_;
};

// Asks the terminal and waits for the answers, at most `timeoutMs`: without
// an answer the terminal draws blocks.
void probeGraphics(const TtySession &session, int timeoutMs, AnswerReader &reader);

// A cell's size in pixels, from the answers or the kernel's idea of the
// window (`windowW` x `windowH` pixels for `cols` x `rows`; 0 when it has
// none); false when nothing tells it, or only that a cell is larger than
// 1,000 pixels.
bool cellPixels(const GraphicsAnswers &answers, int cols, int rows, int windowW, int windowH,
                int &cellW, int &cellH);

// What to draw with: the setting, or where it is auto the terminal's
// answers (sixel before kitty: its images are smaller), blocks where there
// is none or the cell's pixels are not known.
GraphicsProtocol chooseProtocol(TerminalGraphics setting, const GraphicsAnswers &answers,
                                bool cellKnown);

} // namespace placard::terminal
