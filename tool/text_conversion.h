// Turning UTF-8 text files into the code page 437 bytes of a document or a
// page, and back: lines joined by CR LF, and every character either mapped
// to a byte that the player shows or reported by line and column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace placard {

enum class TextKind {
	Document, // the text window: TAB is kept (five spaces), other bytes below 32 are not shown
	Page,     // the text page: BEL and BS act, CR and LF move the cursor, the rest show as glyphs
};

struct ConvertedText {
	std::vector<uint8_t> bytes;              // lines joined by CR LF, no END_OF_TEXT
	std::vector<std::vector<uint8_t>> lines; // the same, line by line
	int replaced = 0;                        // characters that became "?"
};

// `name` is how messages refer to the text (its file name). Throws ToolError
// for text that is not UTF-8, and for a character that the player cannot
// show unless `replace` puts "?" in its place.
ConvertedText convertText(std::string_view utf8, std::string_view name, TextKind kind,
                          bool replace);

// The way back, for unpacking: the text as UTF-8 lines, each ended by LF.
std::string textToUtf8(const std::vector<uint8_t> &bytes, TextKind kind);

// One character as UTF-8.
void appendUtf8(std::string &out, char32_t c);

} // namespace placard
