// Turning text files (UTF-8 or code page 437, with or without a SAUCE
// record and ANSI colour codes) into the code page 437 bytes of a document
// or a page, and back: lines joined by CR LF, and every character either
// mapped to a byte that the player shows or reported by line and column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace placard {

enum class TextKind {
	Document, // the text window: TAB is kept (five spaces), other bytes below 32 are not shown
	Page,     // the text page: BEL and BS act, CR and LF move the cursor, the rest show as glyphs
	Art,      // art for the picture: every byte below 128 stays (escape sequences, line ends)
};

enum class TextEncoding {
	Auto,        // valid UTF-8, else code page 437 or Windows-1252, whichever fits the bytes
	Utf8,        // characters in UTF-8
	Cp437,       // every byte stands for itself
	Windows1252, // the Windows ANSI code page (Latin-1 with punctuation at 128 to 159)
	Named,       // the charset named in TextOptions::charset, through iconv
};

struct TextOptions {
	TextKind kind = TextKind::Document;
	TextEncoding encoding = TextEncoding::Auto;
	std::string charset;   // for TextEncoding::Named: a name that iconv knows
	bool replace = false;  // "?" for characters that the player cannot show
	bool keepTabs = false; // documents: TAB stays (five spaces) instead of spaces to stops of 8
	bool sauce = true;     // a SAUCE record at the end is left out (not for unpack's own texts)
};

struct ConvertedText {
	std::vector<uint8_t> bytes;                 // lines joined by CR LF, no END_OF_TEXT
	std::vector<std::vector<uint8_t>> lines;    // the same, line by line
	TextEncoding encoding = TextEncoding::Utf8; // the one the text was read in
	int replaced = 0;                           // characters that became "?"
	int typographic = 0;                        // characters given a plain form
	int nearest = 0;                            // characters written as the nearest letters
	int escapes = 0;                            // ANSI escape sequences removed
	int tabsKept = 0;                           // TAB bytes kept in a document
	std::vector<std::string> warnings;          // each begins with the text's name
};

// "utf-8", "cp437", "auto" or any name that iconv knows (then Named, with
// the name in `charset`); false for anything else.
bool parseTextEncoding(std::string_view text, TextEncoding &encoding, std::string &charset);

// `name` is how messages refer to the text (its file name). Throws ToolError
// for text that is not UTF-8 when UTF-8 was asked for, and, unless
// `replace` puts "?" in their places, for characters that the player
// cannot show: all of them in one message, each with its line and column.
ConvertedText convertText(std::string_view text, std::string_view name, const TextOptions &options);

// An art file's text (without its SAUCE record) as the code page 437 bytes
// that the art is played from: read in its encoding as the other texts are,
// except that a text that is not UTF-8 is code page 437 without a word, as
// the scene's art is. Every byte below 128 stays as it is; a character
// that would act as a control byte (an arrow at 26, ...) takes a plain form.
ConvertedText convertArtText(std::string_view text, std::string_view name,
                             const TextOptions &options);

// How a line ends in a document or a page. The tool joins lines by CR LF;
// a Package may hold any of the three, and the player treats them
// differently (the window scrolls only at CR, the page steps down in the
// same column at a lone LF), so that unpacking records them.
enum class LineEnd : uint8_t { CrLf, Lf, Cr };

// "crlf", "lf" and "cr"; false for anything else.
const char *lineEndName(LineEnd end);
bool parseLineEnd(std::string_view name, LineEnd &end);

// The line ends of code page 437 bytes, one for every line but the last, as
// textToUtf8 divides them into lines.
std::vector<LineEnd> lineEndsOf(const std::vector<uint8_t> &bytes);

// Joins the text's lines again with `ends` (one for every line but the
// last) in place of CR LF. False, and nothing changed, when their number
// does not fit the lines.
bool joinWithLineEnds(ConvertedText &text, const std::vector<LineEnd> &ends);

// The line ends that announcement.json records: one for all lines, or one
// for each line end in order; neither: CR LF.
struct RecordedLineEnds {
	std::optional<LineEnd> all;
	std::vector<LineEnd> each;
	bool listed = false; // `each` was given
};

// Joins the lines with the recorded ends; false when a list of them does
// not fit the lines (the text was edited), which leaves CR LF.
bool applyLineEnds(ConvertedText &text, const RecordedLineEnds &ends);

// The way back, for unpacking: the text as UTF-8 lines, each ended by LF.
std::string textToUtf8(const std::vector<uint8_t> &bytes, TextKind kind);

} // namespace placard
