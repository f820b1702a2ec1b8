// The bytes of a text file read as characters, before the conversion to
// code page 437 (text_conversion.cpp): UTF-8, UTF-16 by its byte order
// mark, and the guess between Windows-1252 and code page 437 for bytes
// that are not UTF-8. The other encodings go through iconv (encodings.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace placard {

// Decodes one UTF-8 sequence at s[i] into `c` and moves `i` past it; false
// when it is not valid UTF-8.
bool decodeUtf8(std::string_view s, std::size_t &i, char32_t &c);

// Where the text first fails to be UTF-8: line, column and the byte.
struct Utf8Fault {
	int line = 0;
	int column = 0;
	uint8_t byte = 0;
};
std::optional<Utf8Fault> firstUtf8Fault(std::string_view s);

// The UTF-16 text (after its byte order mark) as UTF-8. Throws ToolError
// naming `name` at a broken character.
std::string utf16ToUtf8(std::string_view s, bool littleEndian, std::string_view name);

// Whether bytes that are not UTF-8 read better as Windows-1252 than as code
// page 437. In code page 437, 128 to 165 are accented letters and 176 to
// 223 box and block characters, which stand in runs and beside spaces; in
// Windows-1252, 192 to 255 are accented letters, which stand inside words,
// and 145 to 151 quotes and dashes, which stand at a word's edge. Only a
// text with more of the Windows-1252 kind than of the code page 437 kind
// is taken for Windows-1252: an NFO stays code page 437.
bool readsAsWindows1252(std::string_view s);

} // namespace placard
