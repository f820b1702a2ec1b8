// Writes the fuzz targets' seed corpus: small Packages for each way through
// the sections, truncated ones, and a grey-ramp photo with a window that
// spans several buffer fills; each as a presentation input (settings and script
// in front) and as a bare Package for the tool's reader. Given an
// announcement (such as the sample), its Package is added too.
//   placard_fuzz_corpus CORPUS_FOLDER [ANNOUNCEMENT]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "package/package_offset.h"
#include "support/package_builder.h"

namespace fs = std::filesystem;

namespace placard::fuzz {

namespace {

using test::PackageBuilder;
using test::WindowRecord;
using Bytes = std::vector<uint8_t>;
using Script = std::vector<FuzzEvent>;

FuzzEvent ev(FuzzAction action, uint8_t step = 10, uint8_t argument = 0)
{
	return FuzzEvent{action, step, argument};
}

// Readers of the text window, of a wait and of the text page.
const Script VIEWER_AND_PAGE = {
    ev(FuzzAction::Down),          ev(FuzzAction::Down, 3),       ev(FuzzAction::PgDn),
    ev(FuzzAction::End),           ev(FuzzAction::PgUp),          ev(FuzzAction::Up),
    ev(FuzzAction::Home),          ev(FuzzAction::MoveY, 8, 20),  ev(FuzzAction::MoveY, 8, 0xEC),
    ev(FuzzAction::Press, 6, 0),   ev(FuzzAction::Release, 6, 0), ev(FuzzAction::Esc),
    ev(FuzzAction::Code, 10, 'x'),
};
const Script KEY_AND_KEY = {ev(FuzzAction::Code, 10, 'a'), ev(FuzzAction::Code, 10, 'b')};
const Script CLICKS = {ev(FuzzAction::Press, 9, 0), ev(FuzzAction::Release, 4, 0),
                       ev(FuzzAction::Press, 9, 1), ev(FuzzAction::Release, 4, 1),
                       ev(FuzzAction::Press, 9, 2)};
const Script HELD_AT_START = {ev(FuzzAction::Press, 0, 0), ev(FuzzAction::Release, 11, 0),
                              ev(FuzzAction::Extended, 10, 72), ev(FuzzAction::Esc)};
const Script BREAK_IN_VIEWER = {ev(FuzzAction::Down), ev(FuzzAction::CtrlBreak)};

// A row of at least `pairs` pairs (more when the width needs them) whose
// runs add up to exactly `width`, every third run a run of one and the last
// run at least 2; colours from `colour` on.
void variedRow(PackageBuilder &b, int width, int pairs, uint8_t colour, uint8_t colourStep = 1)
{
	if (pairs < (width + 169) / 170 + 1)
		pairs = (width + 169) / 170 + 1;
	int left = width;
	for (int i = 0; i < pairs; ++i) {
		const int remaining = pairs - i;
		int run = left;
		if (remaining > 1) {
			run = i % 3 == 1 ? 1 : left / remaining;
			run = std::clamp(run, 1, 255);
			run = std::min(run, left - remaining);             // the rest: one each, the last two
			run = std::max(run, left - (remaining - 1) * 255); // the rest can still cover the width
		}
		b.pair(static_cast<uint8_t>(colour + i * colourStep), static_cast<uint8_t>(run));
		left -= run;
	}
}

// Where the sections of a built Package begin.
struct Marks {
	size_t rows = 0;     // the PictureRows
	size_t section = 0;  // the SectionCode after them
	size_t document = 0; // the DocumentText
	size_t page = 0;     // the TextPage
};

std::string document(int lines, int width)
{
	std::string s;
	for (int i = 1; i <= lines; ++i) {
		std::string line = "Line " + std::to_string(i) + ":";
		while (static_cast<int>(line.size()) < width)
			line += static_cast<char>('a' + (line.size() + i) % 26);
		s += line;
		s += i % 17 == 0 ? "\r" : i % 23 == 0 ? "\n" : "\r\n";
	}
	return s;
}

const char PAGE_TEXT[] =
    "Thank you for reading.\r\n\tTab, bell\a, back\bspace, form\ffeed\r\n"
    "An exact line of eighty characters follows: .................................\r\n"
    "................................................................................"
    "\r\nLF alone\nsteps down\r\n\xB0\xB1\xB2\xDB box characters\r\n";

Bytes picture19(uint8_t section, Marks &m)
{
	PackageBuilder b;
	b.header(19, 320, 200);
	m.rows = b.bytes.size();
	for (int y = 0; y < 200; ++y)
		variedRow(b, 320, 2 + y % 5, static_cast<uint8_t>(y));
	m.section = b.bytes.size();
	b.byte(section);
	return b.bytes;
}

Bytes pictureAndPage(Marks &m)
{
	PackageBuilder b;
	b.header(13, 320, 200);
	m.rows = b.bytes.size();
	for (int y = 0; y < 200; ++y)
		variedRow(b, 320, 3, static_cast<uint8_t>(y % 16));
	m.section = b.bytes.size();
	b.byte(1);
	m.page = b.bytes.size();
	b.byte(9).byte(30).text(PAGE_TEXT).endOfText();
	return b.bytes;
}

Bytes windowAndPage(Marks &m)
{
	PackageBuilder b;
	b.header(25, 640, 480, 15).greyPalette(16);
	m.rows = b.bytes.size();
	for (int y = 0; y < 480; ++y)
		variedRow(b, 640, 4, static_cast<uint8_t>(y % 16));
	const WindowRecord w{.framed = 1,
	                     .helpPlacement = 2,
	                     .left = 40,
	                     .top = 60,
	                     .right = 600,
	                     .bottom = 400,
	                     .windowColor = 7,
	                     .textColor = 1,
	                     .helpBandColor = 4,
	                     .helpTextColor = 15,
	                     .frameColor = 0,
	                     .shadowColor = 8};
	m.section = b.bytes.size();
	b.byte(2).window(w);
	m.document = b.bytes.size();
	b.text(document(40, 60)).text("\tTabbed\x07\x1b control bytes \x7f\xc8 kept\r\n");
	b.text(std::string(140, 'L')).text("\r\n").endOfText();
	b.byte(1);
	m.page = b.bytes.size();
	b.byte(1).byte(14).text(PAGE_TEXT).endOfText();
	return b.bytes;
}

Bytes windowAndOther(uint8_t mode, int width, int height, uint8_t help, Marks &m)
{
	PackageBuilder b;
	b.header(mode, width, height);
	m.rows = b.bytes.size();
	for (int y = 0; y < height; ++y)
		variedRow(b, width, 3, static_cast<uint8_t>(y));
	const WindowRecord w{.helpPlacement = help,
	                     .left = 8,
	                     .top = height / 3,
	                     .right = width - 8,
	                     .bottom = height - 12,
	                     .windowColor = 1,
	                     .textColor = 15,
	                     .helpBandColor = 2,
	                     .helpTextColor = 14};
	m.section = b.bytes.size();
	b.byte(2).window(w);
	m.document = b.bytes.size();
	b.text(document(25, 30)).endOfText().byte(2).text("ignored");
	return b.bytes;
}

// A 640 x 480 grey-ramp photo: mode 25, a grey ramp of 256 entries, 480
// rows of many runs, an unframed window over the lower half, a document of some
// 5,000 bytes, a second code of 64 and bytes that are ignored. Its rows
// span more than one buffer fill.
Bytes greyRampPhotoWithWindow()
{
	PackageBuilder b;
	b.header(25, 640, 480, 255);
	for (int i = 0; i < 256; ++i)
		b.byte(static_cast<uint8_t>(i / 4))
		    .byte(static_cast<uint8_t>(i / 4))
		    .byte(static_cast<uint8_t>(i / 4));
	for (int y = 0; y < 480; ++y)
		variedRow(b, 640, 40 + y % 40, static_cast<uint8_t>(y / 2), 3);
	WindowRecord w; // left 4, top 227, right 636, bottom 470, window colour 255
	b.byte(2).window(w).text(document(80, 60)).endOfText().byte(64);
	for (int i = 0; i < 600; ++i)
		b.byte(static_cast<uint8_t>(i * 7));
	return b.bytes;
}

// The TextWindowSpec straddles the end of the first buffer fill.
Bytes windowRecordAcrossFills()
{
	PackageBuilder b;
	b.header(19, 320, 200);
	for (int y = 0; y < 199; ++y)
		variedRow(b, 320, 102, static_cast<uint8_t>(y));
	variedRow(b, 320, 197, 7); // the rows end at stream byte 40990
	b.byte(2).window(WindowRecord{0, 1, 10, 20, 300, 190, 1, 15, 4, 15, 0, 0});
	b.text(document(30, 40))
	    .endOfText()
	    .byte(1)
	    .byte(0)
	    .byte(7)
	    .text("After the refill")
	    .endOfText();
	return b.bytes;
}

// A document with no END_OF_TEXT within one fill, and one whose page is
// read across the next fill.
Bytes longDocument(bool ended)
{
	PackageBuilder b;
	b.header(19, 320, 200);
	for (int y = 0; y < 200; ++y)
		variedRow(b, 320, 2, static_cast<uint8_t>(y));
	b.byte(2).window(WindowRecord{1, 0, 0, 0, 319, 199, 0, 15, 0, 0, 7, 8});
	b.text(document(ended ? 600 : 700, 64));
	if (ended)
		b.endOfText().byte(1).byte(4).byte(15).text(std::string(3000, 'p')).endOfText();
	return b.bytes;
}

Bytes truncated(Bytes bytes, size_t size)
{
	if (bytes.size() > size)
		bytes.resize(size);
	return bytes;
}

void write(const fs::path &file, const Bytes &bytes)
{
	std::ofstream out(file, std::ios::binary);
	out.write(reinterpret_cast<const char *>(bytes.data()),
	          static_cast<std::streamsize>(bytes.size()));
	if (!out)
		throw std::runtime_error("cannot write " + file.string());
}

struct Seed {
	std::string name;
	Bytes package;
	Script script;
	Adapter adapter = Adapter::Svga;
	bool mouse = true;
};

} // namespace

int makeCorpus(const fs::path &folder, const char *announcement)
{
	Marks m;
	Marks w18;
	const Bytes window18 = windowAndOther(18, 640, 480, 1, w18);
	Marks pp;
	const Bytes page13 = pictureAndPage(pp);
	Marks wp;
	const Bytes windowPage = windowAndPage(wp);
	Marks p19;
	const Bytes picture = picture19(1, p19);
	std::vector<Seed> seeds = {
	    {"empty", {}, {}},
	    {"header-only", {19, 1, 64, 0, 200, 0}, KEY_AND_KEY},
	    {"picture-only", picture19(0, m), KEY_AND_KEY},
	    {"picture-only-clicks", picture19(3, m), CLICKS},
	    {"picture-page", page13, KEY_AND_KEY, Adapter::Ega},
	    {"picture-page-no-mouse", page13, KEY_AND_KEY, Adapter::Vga, false},
	    {"window-page", windowPage, VIEWER_AND_PAGE},
	    {"window-page-held-button", windowPage, HELD_AT_START},
	    {"window-page-break", windowPage, BREAK_IN_VIEWER},
	    {"window-other-mode18", window18, VIEWER_AND_PAGE, Adapter::Vga},
	    {"window-other-mode16", windowAndOther(16, 640, 350, 2, m), VIEWER_AND_PAGE, Adapter::Ega},
	    {"window-other-mode4", windowAndOther(4, 320, 200, 2, m), VIEWER_AND_PAGE, Adapter::Cga,
	     false},
	    {"window-other-mode6", windowAndOther(6, 640, 200, 1, m), VIEWER_AND_PAGE, Adapter::Cga},
	    {"window-other-mode27", windowAndOther(27, 1024, 768, 2, m), VIEWER_AND_PAGE},
	    {"svga-mode-on-vga", windowAndOther(26, 800, 600, 0, m), KEY_AND_KEY, Adapter::Vga},
	    {"mode-30", {30, 1, 64, 0, 200, 0, 1, 1}, KEY_AND_KEY},
	    {"grey-ramp-photo-window", greyRampPhotoWithWindow(), VIEWER_AND_PAGE},
	    {"window-record-across-fills", windowRecordAcrossFills(), VIEWER_AND_PAGE},
	    {"document-without-end", longDocument(false), VIEWER_AND_PAGE},
	    {"document-then-long-page", longDocument(true), VIEWER_AND_PAGE},
	    {"truncated-palette", truncated(windowPage, wp.rows - 20), KEY_AND_KEY},
	    {"truncated-rows-mid-pair", truncated(picture, p19.rows + 301), KEY_AND_KEY},
	    {"truncated-window-record", truncated(window18, w18.section + 10), KEY_AND_KEY,
	     Adapter::Vga},
	    {"truncated-document", truncated(window18, w18.document + 200), VIEWER_AND_PAGE,
	     Adapter::Vga},
	    {"truncated-page", truncated(page13, pp.page + 40), KEY_AND_KEY},
	    {"truncated-page-colours", truncated(page13, pp.page + 1), KEY_AND_KEY},
	};

	if (announcement != nullptr) {
		std::ifstream in(announcement, std::ios::binary);
		const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
		uint32_t offset = 0;
		if (!in.eof() && !in.good())
			throw std::runtime_error(std::string("cannot read ") + announcement);
		if (!findPackageOffset(bytes.data(), bytes.size(), offset) || offset > bytes.size())
			throw std::runtime_error(std::string(announcement) +
			                         " carries no player's Package offset");
		seeds.push_back(
		    {"sample-announcement", Bytes(bytes.begin() + offset, bytes.end()), VIEWER_AND_PAGE});
	}

	fs::create_directories(folder / "presentation");
	fs::create_directories(folder / "package_reader");
	for (const Seed &seed : seeds) {
		write(folder / "presentation" / seed.name,
		      encodeFuzzInput(seed.adapter, seed.mouse, seed.script, seed.package));
		write(folder / "package_reader" / seed.name, seed.package);
	}
	// The tool also reads announcements: a stand-in for a player, with the
	// stamped offset of the Package behind it.
	for (const char *name : {"window-page", "truncated-window-record"}) {
		const auto seed =
		    std::find_if(seeds.begin(), seeds.end(), [&](const Seed &s) { return s.name == name; });
		Bytes bytes(PACKAGE_OFFSET_MARKER, PACKAGE_OFFSET_MARKER + PACKAGE_OFFSET_MARKER_SIZE);
		const uint32_t offset = static_cast<uint32_t>(bytes.size()) + 4 + 12;
		for (int i = 0; i < 4; ++i)
			bytes.push_back(static_cast<uint8_t>(offset >> (8 * i)));
		bytes.resize(offset, 0x90);
		bytes.insert(bytes.end(), seed->package.begin(), seed->package.end());
		write(folder / "package_reader" / ("announcement-" + seed->name), bytes);
	}
	std::printf("%zu seeds in %s\n", seeds.size(), folder.c_str());
	return 0;
}

} // namespace placard::fuzz

int main(int argc, char **argv)
{
	if (argc < 2 || argc > 3) {
		std::fprintf(stderr, "usage: %s CORPUS_FOLDER [ANNOUNCEMENT]\n", argv[0]);
		return 2;
	}
	try {
		return placard::fuzz::makeCorpus(argv[1], argc == 3 ? argv[2] : nullptr);
	} catch (const std::exception &e) {
		std::fprintf(stderr, "placard_fuzz_corpus: %s\n", e.what());
		return 1;
	}
}
