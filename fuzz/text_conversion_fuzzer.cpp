// Fuzz target: the tool's reading of text files, as `build --document`,
// `--page` and `--art` meet them: UTF-8, code page 437 and UTF-16 by their
// byte order marks (--encoding), SAUCE records, ANSI escape sequences and
// typographic characters. The first byte chooses the options, the rest is
// the file. The conversion gives code page 437 lines or the tool's own clear
// error; its lines joined by CR LF are its bytes, with no END_OF_TEXT among
// them; the text that unpack writes back reads again to the same bytes (a page's
// bytes 0 as spaces, which announcement.json puts back); and
// the art player covers whole rows of cells within its limit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tool/art/ansi_art.h"
#include "tool/art/art_picture.h"
#include "tool/common/tool_error.h"
#include "tool/text/text_conversion.h"

namespace {

[[noreturn]] void fault(const char *what)
{
	std::fprintf(stderr, "text conversion: %s\n", what);
	std::abort();
}

// Byte 0: bit 0 a page (else a document), bits 1-2 the encoding (auto,
// utf-8, cp437, auto), bit 3 --replace, bit 4 --keep-tabs, bits 5-7 the
// width that documents are wrapped to (none, or 8 to 80) and the art's.
struct Choice {
	placard::TextOptions options;
	int wrap = 0;
	int artColumns = 80;
};

Choice choose(uint8_t b)
{
	static constexpr placard::TextEncoding ENCODINGS[] = {
	    placard::TextEncoding::Auto, placard::TextEncoding::Utf8, placard::TextEncoding::Cp437,
	    placard::TextEncoding::Windows1252};
	static constexpr int WIDTHS[] = {0, 8, 20, 37, 40, 64, 76, 80};
	Choice c;
	c.options.kind = (b & 1) ? placard::TextKind::Page : placard::TextKind::Document;
	c.options.encoding = ENCODINGS[(b >> 1) & 3];
	c.options.replace = (b & 8) != 0;
	c.options.keepTabs = (b & 16) != 0;
	c.wrap = WIDTHS[b >> 5];
	c.artColumns = c.wrap == 0 ? 80 : c.wrap * 2;
	return c;
}

void checkJoined(const placard::ConvertedText &t)
{
	std::vector<uint8_t> joined;
	for (std::size_t i = 0; i < t.lines.size(); ++i) {
		if (i > 0) {
			joined.push_back('\r');
			joined.push_back('\n');
		}
		joined.insert(joined.end(), t.lines[i].begin(), t.lines[i].end());
	}
	if (joined != t.bytes)
		fault("its lines joined by CR LF are not its bytes");
	for (const uint8_t b : t.bytes)
		if (b == 26)
			fault("an END_OF_TEXT byte in the converted text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace placard;
	if (size == 0)
		return 0;
	const Choice c = choose(data[0]);
	const std::string_view file(reinterpret_cast<const char *>(data + 1), size - 1);

	// ANSI and text art as a picture, with its SAUCE record.
	const std::optional<SauceRecord> sauce = readSauce(file);
	if (sauce && sauce->textEnd > file.size())
		fault("the SAUCE record's text ends beyond the file");
	const TextArt art = interpretArt(sauce ? file.substr(0, sauce->textEnd) : file, c.artColumns);
	if (art.columns != c.artColumns || art.rows > ART_MAX_ROWS ||
	    art.cells.size() != static_cast<std::size_t>(art.rows) * art.columns)
		fault("the art's cells are not its rows of its columns");

	// The same file as an art file: read in its encoding, then played.
	try {
		const ArtCells played = playArtFile(file, "art", c.options, [](const std::string &) {});
		if (played.cells.rows > ART_MAX_ROWS)
			fault("the art file's cells go on below the deepest row kept");
	} catch (const ToolError &) {
		// a clear error: characters that nothing fits, without --replace
	}

	ConvertedText text;
	try {
		text = convertText(file, "text", c.options);
	} catch (const ToolError &) {
		return 0; // a clear error: not UTF-8, or characters the player cannot show
	}
	checkJoined(text);
	if (c.wrap > 0 && c.options.kind == TextKind::Document) {
		wrapLines(text, c.wrap);
		// wrapLines works on the lines; the bytes follow them.
		text.bytes.clear();
		for (std::size_t i = 0; i < text.lines.size(); ++i) {
			if (i > 0)
				text.bytes.insert(text.bytes.end(), {'\r', '\n'});
			text.bytes.insert(text.bytes.end(), text.lines[i].begin(), text.lines[i].end());
		}
	}

	// What unpack writes of these bytes reads back to them.
	const std::string back = textToUtf8(text.bytes, c.options.kind);
	TextOptions again;
	again.kind = c.options.kind;
	again.encoding = TextEncoding::Utf8;
	again.keepTabs = true;
	again.sauce = false; // as build --from reads unpack's texts
	ConvertedText reread;
	try {
		reread = convertText(back, "unpacked", again);
	} catch (const ToolError &e) {
		std::fprintf(stderr, "%s\n", e.what());
		fault("the text that unpack writes does not read again");
	}
	// A page's bytes 0 come back as spaces: announcement.json records where
	// they stood (page.zeroBytes).
	std::vector<uint8_t> expected = text.bytes;
	if (c.options.kind == TextKind::Page)
		std::replace(expected.begin(), expected.end(), uint8_t(0), uint8_t(' '));
	if (reread.bytes != expected) {
		for (const auto *bytes : {&expected, &reread.bytes}) {
			for (const uint8_t b : *bytes)
				std::fprintf(stderr, "%02x ", b);
			std::fprintf(stderr, "\n");
		}
		fault("the text that unpack writes reads again otherwise");
	}
	return 0;
}
