// Every prefix of a small Package with each of the sections (a palette,
// rows of many runs, a framed window with its document, a text page),
// presented end to end in this process: each ends by itself, and no screen
// it shows holds a byte that the prefix does not (no colour, glyph or
// palette level from beyond its end). The screens are taken at every poll that finds them
// changed, a superset of the headless snapshots, without writing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/display_factory.h"
#include "driver/driver.h"
#include "package/presentation.h"
#include "pc/machine.h"
#include "pc/palettes.h"
#include "support/package_builder.h"

namespace placard {
namespace {

using test::PackageBuilder;
using test::WindowRecord;

constexpr uint8_t PAGE_BACKGROUND = 1;
constexpr uint8_t PAGE_TEXT_COLOUR = 14;
constexpr uint8_t CUT_BYTE = 26; // what the stream yields past the end
const std::string PROMPT = "Press any key...";
const char SCRIPT[] = "key Down\nkey End\nkey Esc\nkey x\n";

// The headless display, keeping a copy of every screen that a poll or the
// end finds changed.
class RecordingDisplay final : public Display {
public:
	explicit RecordingDisplay(std::unique_ptr<Display> inner) : inner_(std::move(inner)) {}

	void start(const Screen &screen, InputSink &input) override { inner_->start(screen, input); }
	void poll(const Screen &screen, InputSink &input, const PollInfo &info) override
	{
		record(screen);
		inner_->poll(screen, input, info);
	}
	void finish(const Screen &screen, int exitCode) override
	{
		record(screen);
		inner_->finish(screen, exitCode);
	}
	const char *name() const override { return "recording"; }

	std::vector<Screen> screens;

private:
	void record(const Screen &screen)
	{
		if (screens.empty() || screen.changes != screens.back().changes)
			screens.push_back(screen);
	}

	std::unique_ptr<Display> inner_;
};

struct Presented {
	int status = -1;
	std::vector<Screen> screens;
};

Presented present(const std::vector<uint8_t> &package)
{
	Settings settings;
	settings.display = DisplayKind::Headless;
	std::string error;
	auto headless = makeHeadlessDisplay(settings, SCRIPT, error);
	if (!headless)
		throw std::runtime_error(error);
	RecordingDisplay display(std::move(headless));
	ProgramImage image;
	image.path = "announcement";
	image.bytes = std::make_shared<const std::vector<uint8_t>>(package);
	Machine machine(settings, display, image);
	Presented run;
	run.status = machine.run([](GraphicsKit &kit, TextConsole &console) {
		auto p = std::make_unique<Presentation>(kit, console, 0);
		runPresentation(*p);
	});
	run.screens = std::move(display.screens);
	return run;
}

// A Package and where its parts begin.
struct Layout {
	std::vector<uint8_t> bytes;
	size_t palette = 0;
	std::vector<size_t> pairEnds; // offset just past each pair of the rows
	size_t spec = 0;              // the TextWindowSpec (0: none)
	size_t page = 0;              // the TextPage (its two colour bytes)
	size_t pageEnd = 0;           // its END_OF_TEXT
};

// Mode 19 (256 colours) with 16 palette entries, a few rows of many runs in
// colours 16 to 75, then either a framed window with a help band, its
// document and a text page, or the text page straight after the picture.
Layout buildPackage(bool window)
{
	Layout l;
	PackageBuilder b;
	b.header(19, 320, 6, 15);
	l.palette = b.bytes.size();
	for (int i = 0; i < 16; ++i)
		b.byte(static_cast<uint8_t>(4 * i + 1))
		    .byte(static_cast<uint8_t>(63 - 3 * i))
		    .byte(static_cast<uint8_t>(i));
	for (int y = 0; y < 6; ++y) {
		int x = 0;
		for (int i = 0; x < 320; ++i) {
			int run = i % 3 == 0 ? 1 : 2 + (i * 7 + y) % 13;
			if (320 - (x + run) < 2)
				run = 320 - x;
			b.pair(static_cast<uint8_t>(16 + (i * 5 + y) % 60), static_cast<uint8_t>(run));
			l.pairEnds.push_back(b.bytes.size());
			x += run;
		}
	}
	if (window) {
		b.byte(2);
		l.spec = b.bytes.size();
		WindowRecord w{1, 2, 20, 30, 300, 170, 200, 201, 202, 203, 204, 205};
		b.window(w);
		b.text("First line\r\n\tTabbed line\r\nLF alone\nThird\x07 line\r\n\r\n");
		b.text("Last line, longer than the others are").endOfText();
	}
	b.byte(1);
	l.page = b.bytes.size();
	b.byte(PAGE_BACKGROUND).byte(PAGE_TEXT_COLOUR);
	b.text("Closing page\r\n\tbell\a back\bspace\r\nLF\nalone ~{}|\xB0\xDB\r\n").endOfText();
	l.pageEnd = b.bytes.size() - 1;
	b.byte(0x40).text("ignored");
	l.bytes = b.bytes;
	return l;
}

// What a presentation of the first `n` bytes may show.
struct Allowed {
	std::set<uint8_t> pixels = {0};
	std::set<uint8_t> pageChars = {' '};
	std::set<uint8_t> attributes = {0x07};
	size_t paletteBytes = 0; // palette bytes held; the rest of the 16 entries show 0
	bool paletteRead = false;
};

uint8_t byteOrCut(const Layout &l, size_t n, size_t at)
{
	return at < n ? l.bytes[at] : CUT_BYTE;
}

Allowed allowedFor(const Layout &l, size_t n)
{
	Allowed a;
	a.paletteRead = n > 5;
	a.paletteBytes = n > l.palette ? std::min(n - l.palette, size_t{48}) : 0;
	// A pair cut short draws nothing.
	for (size_t end : l.pairEnds)
		if (end <= n)
			a.pixels.insert(l.bytes[end - 2]);
	if (l.spec != 0 && n >= l.spec + 16)
		for (size_t i = 10; i < 16; ++i)
			a.pixels.insert(l.bytes[l.spec + i]);
	for (size_t at = l.page + 2; at < std::min(n, l.pageEnd); ++at)
		a.pageChars.insert(l.bytes[at]);
	a.pageChars.insert(PROMPT.begin(), PROMPT.end());
	const uint8_t background = byteOrCut(l, n, l.page);
	const uint8_t text = byteOrCut(l, n, l.page + 1);
	a.attributes.insert(
	    static_cast<uint8_t>(((background & 7) << 4) | (text < 16 ? text : (text & 15) | 0x80)));
	return a;
}

std::string where(int x, int y)
{
	return " at " + std::to_string(x) + "," + std::to_string(y);
}

// The first thing a screen shows that the prefix does not hold, or "".
std::string strayContent(const Screen &s, const Allowed &a, const Layout &l)
{
	if (s.kind == ScreenKind::Text) {
		for (int row = 1; row <= TEXT_ROWS; ++row)
			for (int col = 1; col <= TEXT_COLUMNS; ++col) {
				const TextCell &c = s.cell(col, row);
				if (!a.pageChars.count(c.ch))
					return "character " + std::to_string(c.ch) + where(col, row);
				if (!a.attributes.count(c.attr))
					return "attribute " + std::to_string(c.attr) + where(col, row);
			}
		return "";
	}
	for (int y = 0; y < s.height; ++y)
		for (int x = 0; x < s.width; ++x) {
			const uint8_t v = s.pixels[static_cast<size_t>(y * s.width + x)];
			if (!a.pixels.count(v))
				return "pixel value " + std::to_string(v) + where(x, y);
		}
	// Before the picture the mode's own palette shows; once loaded, entry i
	// holds the Package's levels, and 0 for those the prefix does not hold.
	const bool loaded =
	    !std::equal(s.palette.begin(), s.palette.begin() + 16, startingPalette(256).begin());
	if (a.paletteRead && loaded)
		for (size_t i = 0; i < 48; ++i) {
			const Rgb6 &entry = s.palette[i / 3];
			const uint8_t level = i % 3 == 0 ? entry.r : i % 3 == 1 ? entry.g : entry.b;
			const uint8_t expected = i < a.paletteBytes ? l.bytes[l.palette + i] : 0;
			if (level != expected)
				return "palette level " + std::to_string(i) + " is " + std::to_string(level) +
				       ", not " + std::to_string(expected);
		}
	return "";
}

// Presents every prefix, of every length from 0 to the whole; stops at the
// first that fails, naming its length.
void presentEveryPrefix(const Layout &l)
{
	for (size_t n = 0; n <= l.bytes.size(); ++n) {
		const Presented r =
		    present(std::vector<uint8_t>(l.bytes.begin(), l.bytes.begin() + static_cast<long>(n)));
		if (n == 0) {
			// No mode byte: the unsupported-mode report.
			ASSERT_EQ(r.status, 1);
			continue;
		}
		ASSERT_TRUE(r.status == 0 || r.status == 3)
		    << "prefix of " << n << " bytes: status " << r.status;
		const Allowed allowed = allowedFor(l, n);
		for (size_t i = 0; i < r.screens.size(); ++i)
			ASSERT_EQ(strayContent(r.screens[i], allowed, l), "")
			    << "prefix of " << n << " bytes, screen " << i + 1;
	}
}

TEST(PackagePrefix, WindowDocumentAndPageCutAnywhere)
{
	presentEveryPrefix(buildPackage(true));
}

TEST(PackagePrefix, PageAfterThePictureCutAnywhere)
{
	presentEveryPrefix(buildPackage(false));
}

// The checks are as tight as the screens: the complete Package shows every
// colour they allow, and every page character but the control bytes.
TEST(PackagePrefix, TheCompletePackageShowsAllThatTheChecksAllow)
{
	for (bool window : {true, false}) {
		const Layout l = buildPackage(window);
		const Presented r = present(l.bytes);
		ASSERT_EQ(r.status, 0);
		std::set<uint8_t> pixels;
		std::set<uint8_t> pageChars = {7, 8, 10, 13}; // BEL, BS, LF and CR act and show nothing
		for (const Screen &s : r.screens) {
			if (s.kind == ScreenKind::Graphics) {
				pixels.insert(s.pixels.begin(), s.pixels.end());
			} else if (s.cell(64, 25).ch == 'P') { // the page with its prompt
				for (const TextCell &c : s.cells)
					pageChars.insert(c.ch);
			}
		}
		const Allowed full = allowedFor(l, l.bytes.size());
		EXPECT_EQ(pixels, full.pixels) << (window ? "with" : "without") << " the window";
		EXPECT_EQ(pageChars, full.pageChars) << (window ? "with" : "without") << " the window";
	}
}

} // namespace
} // namespace placard
