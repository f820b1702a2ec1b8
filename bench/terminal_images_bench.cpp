// The terminal display in pixels: what a scroll of the document window and
// a blink of the text page cost in bytes and time, against sending the
// whole screen, in the same run, with sixel and with the kitty protocol.
// The screen is a photograph in 256 colours with a text window over its
// lower half, as the sample has it, on xterm's 100 x 40 cells of 10 x 20
// pixels (1:1). Goal: a scroll sends at most a third of the whole screen's
// bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/synthetic_photo.h"
#include "display/screen_image.h"
#include "display/terminal/private/pixel_painter.h"
#include "pc/font.h"
#include "pc/screen.h"

namespace {

using placard::terminal::GraphicsProtocol;
using placard::terminal::IndexedPicture;
using placard::terminal::PixelPainter;

// Measures how many bytes and how much time PixelPainter needs to bring a terminal from one
// picture to the next. photoWithWindow() with writeLines() and textPage() make pairs of pictures
// that differ in one region only. A painter that is kept between paints is timed on the change,
// and one that is invalidated first is timed on the whole picture. The benchmarks run once for
// each protocol; main() then counts the bytes again with fresh painters and sets them beside the
// reporter's times.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
// 100 x 40 cells of 10 x 20 pixels are 1000 x 800, so the 640 x 480 picture fits without being
// reduced.
constexpr int COLS = 100;
constexpr int ROWS = 40;
constexpr int CELL_W = 10;
constexpr int CELL_H = 20;
// The text window: 15 lines of 16 pixels, light on dark blue.
constexpr int WINDOW_LEFT = 16;
// The window is 608 pixels wide. Text starts 4 pixels in, at 20, and its 75 characters of 8 pixels
// end at 620, so changed glyphs stay inside the window.
constexpr int WINDOW_RIGHT = 624;
constexpr int WINDOW_TOP = 224;
constexpr int LINES = 15;
// The first two indexes behind the colour cube, which takes 0 to 215; no pixel of the photograph
// can have them.
constexpr uint8_t PAPER = 216;
constexpr uint8_t INK = 217;

// The photograph in a 6 x 6 x 6 cube of colours, and the window's two.
IndexedPicture photoWithWindow()
{
	IndexedPicture p;
	p.width = WIDTH;
	p.height = HEIGHT;
	const std::vector<uint8_t> rgb = placard::bench::syntheticPhoto(WIDTH, HEIGHT, 6.0);
	p.pixels.resize(static_cast<size_t>(WIDTH * HEIGHT));
	// Each channel falls into one of six levels, 0 to 5, by integer division before it is
	// multiplied by its place. The colour 200, 100, 50 gives levels 4, 2, 1 and so index 4 * 36 +
	// 2 * 6 + 1 = 157.
	for (size_t i = 0; i < p.pixels.size(); ++i)
		p.pixels[i] = static_cast<uint8_t>(rgb[3 * i] * 6 / 256 * 36 +
		                                   rgb[3 * i + 1] * 6 / 256 * 6 + rgb[3 * i + 2] * 6 / 256);
	// The reverse of the index above, with levels 51 apart so that 5 becomes 255. Index 157 splits
	// into 4, 2, 1 again and gives 204, 102, 51.
	for (int i = 0; i < 216; ++i)
		p.palette[static_cast<size_t>(i)] = static_cast<uint32_t>((i / 36) * 51) << 16 |
		                                    static_cast<uint32_t>((i / 6 % 6) * 51) << 8 |
		                                    static_cast<uint32_t>((i % 6) * 51);
	p.palette[PAPER] = 0x101838;
	p.palette[INK] = 0xf0e8c0;
	for (int y = WINDOW_TOP; y < WINDOW_TOP + LINES * 16; ++y)
		for (int x = WINDOW_LEFT; x < WINDOW_RIGHT; ++x)
			p.pixels[static_cast<size_t>(y * WIDTH + x)] = PAPER;
	return p;
}

// The window's lines of words in the VGA font, `first` the top one.
void writeLines(IndexedPicture &p, int first)
{
	static const char *const WORDS[] = {
	    "the", "announcement", "shows", "a",    "picture", "and", "this",  "text", "window", "over",
	    "it;", "scroll",       "with",  "Down", "or",      "Up,", "leave", "with", "Esc."};
	for (int line = 0; line < LINES; ++line) {
		std::mt19937 random(static_cast<unsigned>(first + line));
		std::string text;
		const size_t length = 40 + random() % 30;
		while (text.size() < length)
			text += std::string(WORDS[random() % std::size(WORDS)]) + ' ';
		// All 75 places are drawn, short lines filled up with spaces and long ones cut, so text
		// left by an earlier call is overwritten.
		for (int c = 0; c < 75; ++c) {
			const uint8_t code = c < static_cast<int>(text.size())
			                         ? static_cast<uint8_t>(text[static_cast<size_t>(c)])
			                         : ' ';
			const uint8_t *glyph = placard::glyphRows(16, code);
			for (int gy = 0; gy < 16; ++gy)
				for (int gx = 0; gx < 8; ++gx) {
					const int x = WINDOW_LEFT + 4 + c * 8 + gx;
					const int y = WINDOW_TOP + line * 16 + gy;
					// The shift binds before the mask: bit 7 of a glyph row is its leftmost pixel,
					// and gx 3 tests bit 4.
					p.pixels[static_cast<size_t>(y * WIDTH + x)] =
					    (glyph[gy] << gx & 0x80) != 0 ? INK : PAPER;
				}
		}
	}
}

// The text page: a blinking line on it, shown on and off.
IndexedPicture textPage(bool blinkOn)
{
	placard::Screen screen;
	// Columns and rows count from 1 here. The letters shift by seven from row to row, so
	// neighbouring rows differ: row 1 starts with I, row 2 with P.
	for (int row = 1; row <= placard::TEXT_ROWS; ++row)
		for (int col = 1; col <= placard::TEXT_COLUMNS; ++col)
			screen.cell(col, row) = {static_cast<uint8_t>('A' + (row * 7 + col) % 26), 0x1e};
	// 0x9e is 0x1e with bit 7 set, the blink bit of a text attribute, so the line keeps the
	// colours of the page.
	for (int col = 20; col <= 60; ++col)
		screen.cell(col, 12).attr = 0x9e;
	screen.cursorStart = 0x20;
	placard::TextRenderOptions options;
	options.cellWidth = 9;
	options.blinkOn = blinkOn;
	placard::ScreenImage image;
	placard::renderScreen(screen, image, options);
	IndexedPicture p;
	p.width = image.width;
	p.height = image.height;
	p.pixels.resize(image.pixels.size());
	int count = 0;
	// Colours get indexes in the order they first appear, found by a search through those already
	// met. The two pages are alike above row 12, so they number their colours alike and a blink
	// changes pixels, not the palette. The indexes are bytes, which limits a page to 256 colours.
	for (size_t i = 0; i < image.pixels.size(); ++i) {
		int k = 0;
		while (k < count && p.palette[static_cast<size_t>(k)] != image.pixels[i])
			++k;
		if (k == count)
			p.palette[static_cast<size_t>(count++)] = image.pixels[i];
		p.pixels[i] = static_cast<uint8_t>(k);
	}
	return p;
}

const char *protocolName(GraphicsProtocol protocol)
{
	return protocol == GraphicsProtocol::Sixel ? "sixel" : "kitty";
}

// The whole screen, as after a start or a resize.
void BM_wholeScreen(benchmark::State &state, GraphicsProtocol protocol)
{
	IndexedPicture p = photoWithWindow();
	writeLines(p, 0);
	PixelPainter painter(protocol, CELL_W, CELL_H);
	std::string out;
	for (auto _ : state) {
		out.clear();
		// Without this the painter would still know the picture from the round before, and later
		// rounds would measure a paint with no change.
		painter.invalidate();
		painter.paint(p, COLS, ROWS, placard::Aspect::Monitor, out);
		benchmark::DoNotOptimize(out.data());
	}
	// The size of the last paint; `out` is cleared at the start of each round, so the rounds do
	// not add up.
	state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK_CAPTURE(BM_wholeScreen, sixel, GraphicsProtocol::Sixel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_wholeScreen, kitty, GraphicsProtocol::Kitty)->Unit(benchmark::kMillisecond);

// One line down in the window, and back, each sending the changed band.
void BM_scroll(benchmark::State &state, GraphicsProtocol protocol)
{
	IndexedPicture top = photoWithWindow();
	// Copied before any text is written, so both pictures share one photograph and differ only in
	// the window's lines.
	IndexedPicture down = top;
	writeLines(top, 0);
	writeLines(down, 1);
	PixelPainter painter(protocol, CELL_W, CELL_H);
	std::string out;
	// Painted before the timing starts, so the first round already has a picture to be compared
	// with.
	painter.paint(top, COLS, ROWS, placard::Aspect::Monitor, out);
	bool atTop = true;
	for (auto _ : state) {
		out.clear();
		// Turned before the paint: the first round shows `down`, the next `top`, and no round
		// repeats the picture of the one before.
		atTop = !atTop;
		painter.paint(atTop ? top : down, COLS, ROWS, placard::Aspect::Monitor, out);
		benchmark::DoNotOptimize(out.data());
	}
	state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK_CAPTURE(BM_scroll, sixel, GraphicsProtocol::Sixel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_scroll, kitty, GraphicsProtocol::Kitty)->Unit(benchmark::kMillisecond);

// The text page, whole, and one blink of its line.
void BM_wholeTextPage(benchmark::State &state, GraphicsProtocol protocol)
{
	const IndexedPicture page = textPage(true);
	PixelPainter painter(protocol, CELL_W, CELL_H);
	std::string out;
	for (auto _ : state) {
		out.clear();
		painter.invalidate();
		painter.paint(page, COLS, ROWS, placard::Aspect::Monitor, out);
		benchmark::DoNotOptimize(out.data());
	}
	state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK_CAPTURE(BM_wholeTextPage, sixel, GraphicsProtocol::Sixel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_wholeTextPage, kitty, GraphicsProtocol::Kitty)->Unit(benchmark::kMillisecond);

void BM_blink(benchmark::State &state, GraphicsProtocol protocol)
{
	const IndexedPicture on = textPage(true);
	const IndexedPicture off = textPage(false);
	PixelPainter painter(protocol, CELL_W, CELL_H);
	std::string out;
	painter.paint(on, COLS, ROWS, placard::Aspect::Monitor, out);
	// Matches the page just painted; starting from false would make the first round paint the same
	// page again.
	bool shownOn = true;
	for (auto _ : state) {
		out.clear();
		shownOn = !shownOn;
		painter.paint(shownOn ? on : off, COLS, ROWS, placard::Aspect::Monitor, out);
		benchmark::DoNotOptimize(out.data());
	}
	state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK_CAPTURE(BM_blink, sixel, GraphicsProtocol::Sixel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_blink, kitty, GraphicsProtocol::Kitty)->Unit(benchmark::kMillisecond);

// The bytes of one paint, outside the timing.
size_t bytesOf(GraphicsProtocol protocol, const IndexedPicture &before, const IndexedPicture &after)
{
	// A new painter for each count, so that nothing but `before` decides what `after` has to send.
	PixelPainter painter(protocol, CELL_W, CELL_H);
	std::string out;
	painter.paint(before, COLS, ROWS, placard::Aspect::Monitor, out);
	out.clear();
	painter.paint(after, COLS, ROWS, placard::Aspect::Monitor, out);
	return out.size();
}

} // namespace

int main(int argc, char **argv)
{
	placard::bench::RatioReporter reporter;
	if (!placard::bench::runBenchmarks(argc, argv, reporter))
		return 1;
	IndexedPicture top = photoWithWindow();
	IndexedPicture down = top;
	writeLines(top, 0);
	writeLines(down, 1);
	const IndexedPicture on = textPage(true);
	const IndexedPicture off = textPage(false);
	for (const GraphicsProtocol g : {GraphicsProtocol::Sixel, GraphicsProtocol::Kitty}) {
		// Must match the second argument of BENCHMARK_CAPTURE, which the library joins to the
		// function's name with a slash: BM_scroll/sixel.
		const std::string suffix = std::string("/") + protocolName(g);
		const double whole = reporter.seconds("BM_wholeScreen" + suffix);
		const double scroll = reporter.seconds("BM_scroll" + suffix);
		const double wholePage = reporter.seconds("BM_wholeTextPage" + suffix);
		const double blink = reporter.seconds("BM_blink" + suffix);
		// A painter that has painted nothing yet has to send everything, so its first paint gives
		// the bytes of the whole screen.
		PixelPainter first(g, CELL_W, CELL_H);
		std::string out;
		first.paint(top, COLS, ROWS, placard::Aspect::Monitor, out);
		const size_t wholeBytes = out.size();
		out.clear();
		PixelPainter page(g, CELL_W, CELL_H);
		page.paint(on, COLS, ROWS, placard::Aspect::Monitor, out);
		const size_t pageBytes = out.size();
		const size_t scrollBytes = bytesOf(g, top, down);
		const size_t blinkBytes = bytesOf(g, on, off);
		// Lines are printed only for pairs that both have a time. A scroll of 30000 bytes against
		// a screen of 100000 would show 0.300, within the goal.
		if (whole > 0 && scroll > 0)
			std::printf("%s: a scroll sends %zu bytes in %.3f ms, the whole screen %zu bytes in "
			            "%.3f ms; scroll / whole: bytes %.3f (goal 0.333 at most), time %.3f\n",
			            protocolName(g), scrollBytes, scroll * 1e3, wholeBytes, whole * 1e3,
			            double(scrollBytes) / double(wholeBytes), scroll / whole);
		if (wholePage > 0 && blink > 0)
			std::printf("%s: a blink sends %zu bytes in %.3f ms, the whole text page %zu bytes in "
			            "%.3f ms; blink / whole: bytes %.3f, time %.3f\n",
			            protocolName(g), blinkBytes, blink * 1e3, pageBytes, wholePage * 1e3,
			            double(blinkBytes) / double(pageBytes), blink / wholePage);
	}
	std::fflush(stdout);
	return 0;
}
