// UTF-8 to code page 437 and back, for the document and the page.
//
// The text window leaves out every byte below 32 but TAB, and END_OF_TEXT
// (26) would end the text early, so the characters that code page 437 keeps
// at codes 1 to 31 (arrows, card suits, ...) cannot appear in a document; on
// the text page they show, except those of the bytes that act (BEL, BS, LF,
// CR) and END_OF_TEXT.
#include "tool/text_conversion.h"

#include <algorithm>
#include <cstdio>

#include "package/package_format.h"
#include "platform/cp437.h"
#include "tool/tool_error.h"

namespace placard {

namespace {

constexpr int PAGE_TAB_STOP = 8;

std::string codePoint(char32_t c)
{
	char buffer[16];
	std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
	return buffer;
}

std::string place(std::string_view name, int line, int column)
{
	return std::string(name) + " line " + std::to_string(line) + ", column " +
	       std::to_string(column);
}

// Decodes one UTF-8 sequence at s[i]; false when it is not valid UTF-8.
bool decode(std::string_view s, std::size_t &i, char32_t &c)
{
	const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
	const uint8_t b0 = byte(i);
	int extra = 0;
	char32_t min = 0;
	if (b0 < 0x80) {
		c = b0;
		++i;
		return true;
	} else if ((b0 & 0xE0) == 0xC0) {
		extra = 1, c = b0 & 0x1F, min = 0x80;
	} else if ((b0 & 0xF0) == 0xE0) {
		extra = 2, c = b0 & 0x0F, min = 0x800;
	} else if ((b0 & 0xF8) == 0xF0) {
		extra = 3, c = b0 & 0x07, min = 0x10000;
	} else {
		return false;
	}
	if (i + extra >= s.size())
		return false;
	for (int k = 1; k <= extra; ++k) {
		const uint8_t b = byte(i + k);
		if ((b & 0xC0) != 0x80)
			return false;
		c = (c << 6) | (b & 0x3F);
	}
	if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
		return false;
	i += extra + 1;
	return true;
}

// The byte that shows character c in this kind of text; false when none.
bool mapChar(char32_t c, TextKind kind, uint8_t &b)
{
	if (c == 0x1A)
		return false;
	if (c < 32) {
		// Control characters of the file itself: the page keeps the ones
		// that act on its console (BEL, BS, CR); the document none.
		if (kind == TextKind::Page && (c == 7 || c == 8 || c == 13)) {
			b = static_cast<uint8_t>(c);
			return true;
		}
		return false;
	}
	if (!unicodeToCp437(c, b))
		return false;
	if (b >= 32)
		return true;
	if (kind == TextKind::Document)
		return false;
	return b != 7 && b != 8 && b != 10 && b != 13 && b != END_OF_TEXT;
}

std::string whyNot(char32_t c, TextKind kind)
{
	uint8_t b = 0;
	const std::string where = kind == TextKind::Document ? "the text window" : "the text page";
	if (c < 32)
		return "the control character " + codePoint(c) + " cannot stand in " + where;
	if (unicodeToCp437(c, b))
		return codePoint(c) + " is code page 437 byte " + std::to_string(b) + ", which " + where +
		       " does not show as a character";
	return codePoint(c) + " has no code page 437 character";
}

} // namespace

void appendUtf8(std::string &out, char32_t c)
{
	if (c < 0x80) {
		out.push_back(static_cast<char>(c));
	} else if (c < 0x800) {
		out.push_back(static_cast<char>(0xC0 | (c >> 6)));
		out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
	} else if (c < 0x10000) {
		out.push_back(static_cast<char>(0xE0 | (c >> 12)));
		out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
	} else {
		out.push_back(static_cast<char>(0xF0 | (c >> 18)));
		out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
	}
}

ConvertedText convertText(std::string_view utf8, std::string_view name, TextKind kind, bool replace)
{
	ConvertedText result;
	std::size_t i = 0;
	if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
		i = 3; // a byte order mark is not text
	int lineNumber = 1;
	int column = 0;
	int pageColumn = 0; // where the page's console cursor stands in the line
	std::vector<uint8_t> line;
	auto endLine = [&] {
		result.lines.push_back(std::move(line));
		line.clear();
		++lineNumber;
		column = 0;
		pageColumn = 0;
	};
	while (i < utf8.size()) {
		char32_t c = 0;
		const std::size_t at = i;
		++column;
		if (!decode(utf8, i, c))
			throw ToolError(place(name, lineNumber, column) + ": the byte " +
			                std::to_string(static_cast<uint8_t>(utf8[at])) + " is not valid UTF-8");
		if (c == '\n') {
			endLine();
			continue;
		}
		if (c == '\r' && i < utf8.size() && utf8[i] == '\n')
			continue; // CR LF ends the line like LF
		if (c == '\t') {
			if (kind == TextKind::Document) {
				line.push_back(9);
			} else {
				// A TAB on the page would show as its glyph; spaces to the next
				// tab stop show what the file means.
				do
					line.push_back(' ');
				while (++pageColumn % PAGE_TAB_STOP != 0);
			}
			continue;
		}
		uint8_t b = 0;
		if (!mapChar(c, kind, b)) {
			if (!replace)
				throw ToolError(place(name, lineNumber, column) + ": " + whyNot(c, kind) +
				                " (--replace puts \"?\" in its place)");
			b = '?';
			++result.replaced;
		}
		line.push_back(b);
		if (b == 8)
			pageColumn = std::max(0, pageColumn - 1);
		else if (b == 13)
			pageColumn = 0;
		else if (b != 7)
			++pageColumn;
	}
	// A final line break ends the last line; it does not start another.
	if (!line.empty() || result.lines.empty() || utf8.empty() || utf8.back() != '\n')
		result.lines.push_back(std::move(line));
	for (std::size_t k = 0; k < result.lines.size(); ++k) {
		if (k > 0) {
			result.bytes.push_back(13);
			result.bytes.push_back(10);
		}
		result.bytes.insert(result.bytes.end(), result.lines[k].begin(), result.lines[k].end());
	}
	return result;
}

std::string textToUtf8(const std::vector<uint8_t> &bytes, TextKind kind)
{
	std::string out;
	for (std::size_t i = 0; i < bytes.size(); ++i) {
		const uint8_t b = bytes[i];
		if (b == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) {
			out.push_back('\n');
			++i;
		} else if (b == 10 || (b == 13 && kind == TextKind::Document)) {
			out.push_back('\n');
		} else if (b == 9 && kind == TextKind::Document) {
			out.push_back('\t');
		} else if (b < 32 && kind == TextKind::Document) {
			// Not shown by the window: left out.
		} else if (b == 7 || b == 8 || b == 13) {
			out.push_back(static_cast<char>(b));
		} else {
			appendUtf8(out, cp437ToUnicode(b));
		}
	}
	out.push_back('\n');
	return out;
}

} // namespace placard
