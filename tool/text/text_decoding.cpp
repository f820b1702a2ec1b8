// The bytes of a text file read as characters: UTF-8, UTF-16 and the
// guess of Windows-1252.
#include "tool/text/private/text_decoding.h"

#include <cctype>

#include "pc/cp437.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"

namespace placard {

// Reads raw bytes as characters or judges which encoding they fit, keeping no state between calls.
// decodeUtf8 takes one sequence at s[i], which must lie inside s, and moves i past it only on
// success, so firstUtf8Fault can walk a text with it and still name the offending byte. UTF-16 is
// rewritten as UTF-8 or refused with a ToolError, while the Windows-1252 test merely weighs
// evidence byte by byte.
bool decodeUtf8(std::string_view s, std::size_t &i, char32_t &c)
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
	// Refuses overlong forms (C0 80 would give 0, below min 0x80), surrogates and values past the
	// Unicode range.
	if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
		return false;
	i += extra + 1;
	return true;
}

std::optional<Utf8Fault> firstUtf8Fault(std::string_view s)
{
	int line = 1, column = 0;
	for (std::size_t i = 0; i < s.size();) {
		char32_t c = 0;
		// Columns count characters from 1, not bytes, and the faulty one is included.
		++column;
		const std::size_t at = i;
		if (!decodeUtf8(s, i, c))
			return Utf8Fault{line, column, static_cast<uint8_t>(s[at])};
		if (c == '\n')
			++line, column = 0;
	}
	return std::nullopt;
}

std::string utf16ToUtf8(std::string_view s, bool littleEndian, std::string_view name)
{
	const auto unit = [&](std::size_t at) {
		const auto hi = static_cast<uint8_t>(s[at + (littleEndian ? 1 : 0)]);
		const auto lo = static_cast<uint8_t>(s[at + (littleEndian ? 0 : 1)]);
		return static_cast<char32_t>(hi << 8 | lo);
	};
	const auto broken = [&](std::size_t at, const char *why) {
		// The offset adds 2 for the byte order mark, which s no longer holds.
		return ToolError(shown(name) + ": UTF-16 text (by its byte order mark) broken at byte " +
		                 std::to_string(at + 2) + ": " + why +
		                 " (--encoding cp437 reads the file byte for byte)");
	};
	std::string out;
	out.reserve(s.size());
	for (std::size_t i = 0; i < s.size(); i += 2) {
		if (i + 1 >= s.size())
			throw broken(i, "the file ends in the middle of a character");
		char32_t c = unit(i);
		if (c >= 0xDC00 && c <= 0xDFFF)
			throw broken(i, "a second half of a surrogate pair without its first");
		if (c >= 0xD800 && c <= 0xDBFF) {
			if (i + 3 >= s.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF)
				throw broken(i, "a first half of a surrogate pair without its second");
			// D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
			c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
			i += 2;
		}
		appendUtf8(out, c);
	}
	return out;
}

// Each high byte may vote by its neighbours; a tie, or no votes at all, gives false.
bool readsAsWindows1252(std::string_view s)
{
	const auto at = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
	const auto letter = [](uint8_t b) { return b < 0x80 && std::isalpha(b) != 0; };
	int latin = 0, cp437 = 0;
	for (std::size_t i = 0; i < s.size(); ++i) {
		const uint8_t b = at(i);
		if (b < 0x80)
			continue;
		// Unassigned in Windows-1252, letters in code page 437.
		if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
			return false;
		const bool before = i > 0 && letter(at(i - 1));
		const bool after = i + 1 < s.size() && letter(at(i + 1));
		const bool quoteOrDash = (b >= 0x91 && b <= 0x94) || b == 0x96 || b == 0x97;
		// A quote or dash touching a letter on one side only casts no vote.
		if (quoteOrDash && !(before && after)) {
			if (!before && !after)
				++latin; // a dash between spaces
		} else if (b >= 0xB0 && b <= 0xDF && !before && !after) {
			// Code page 437 has shades and box drawing here, which usually stand apart from
			// letters.
			++cp437;
		} else if (b <= 0xA5 && (before || after)) {
			++cp437;
		} else if (b >= 0xC0 && b != 0xD7 && b != 0xF7 && (before || after)) {
			// 0xD7 and 0xF7 are the signs × and ÷, not letters. The E9 of "café" counts here.
			++latin;
		}
	}
	return latin > cp437;
}

} // namespace placard
