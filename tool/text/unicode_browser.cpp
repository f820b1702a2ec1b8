// The Unicode work in the studio's WebAssembly, where there is no ICU: the
// browser's own normalization (String.prototype.normalize). The browser has
// no transliterator: LatinLetters gives the letters of a character's
// canonical decomposition without its marks (ř: r), and nothing for the
// letters of other scripts, which ICU would spell in Latin letters (Ж: Zh).
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "tool/text/encodings.h"

namespace placard {

namespace {

// `utf8` normalized to `form` ("NFC", "NFD", or "NFD-BASE": decomposed,
// the combining marks left out), as a string that the caller frees.
EM_JS(char *, browserNormalize, (const char *utf8, int length, const char *form), {
	const text = new TextDecoder().decode(HEAPU8.subarray(utf8, utf8 + length));
	const how = UTF8ToString(form);
	let out = text.normalize(how == "NFC" ? "NFC" : "NFD");
	if (how == "NFD-BASE") {
		const marks = [
			[ 0x300, 0x36F ], [ 0x1AB0, 0x1AFF ], [ 0x1DC0, 0x1DFF ], [ 0x20D0, 0x20FF ],
			[ 0xFE20, 0xFE2F ]
		];
		out = Array.from(out)
		          .filter(function(ch) {
			          const c = ch.codePointAt(0);
			          return !marks.some(function(r) { return c >= r[0] && c <= r[1]; });
		          })
		          .join("");
	}
	const bytes = new TextEncoder().encode(out);
	const at = _malloc(bytes.length + 1);
	HEAPU8.set(bytes, at);
	HEAPU8[at + bytes.length] = 0;
	return at;
});

std::string normalize(std::string_view utf8, const char *form)
{
	char *out = browserNormalize(utf8.data(), static_cast<int>(utf8.size()), form);
	std::string result(out);
	std::free(out);
	return result;
}

std::string utf8Of(char32_t c)
{
	std::string s;
	if (c < 0x80) {
		s += static_cast<char>(c);
	} else if (c < 0x800) {
		s += static_cast<char>(0xC0 | (c >> 6));
		s += static_cast<char>(0x80 | (c & 0x3F));
	} else if (c < 0x10000) {
		s += static_cast<char>(0xE0 | (c >> 12));
		s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
		s += static_cast<char>(0x80 | (c & 0x3F));
	} else {
		s += static_cast<char>(0xF0 | (c >> 18));
		s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
		s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
		s += static_cast<char>(0x80 | (c & 0x3F));
	}
	return s;
}

// The one character of `utf8`, or 0 where it holds none or more.
char32_t onlyCharacter(const std::string &utf8)
{
	const auto *b = reinterpret_cast<const unsigned char *>(utf8.data());
	const std::size_t n = utf8.size();
	if (n == 1 && b[0] < 0x80)
		return b[0];
	if (n == 2 && (b[0] & 0xE0) == 0xC0)
		return char32_t(b[0] & 0x1F) << 6 | (b[1] & 0x3F);
	if (n == 3 && (b[0] & 0xF0) == 0xE0)
		return char32_t(b[0] & 0x0F) << 12 | char32_t(b[1] & 0x3F) << 6 | (b[2] & 0x3F);
	if (n == 4 && (b[0] & 0xF8) == 0xF0)
		return char32_t(b[0] & 0x07) << 18 | char32_t(b[1] & 0x3F) << 12 |
		       char32_t(b[2] & 0x3F) << 6 | (b[3] & 0x3F);
	return 0;
}

} // namespace

std::string composeNfc(std::string_view utf8)
{
	return normalize(utf8, "NFC");
}

struct LatinLetters::Rules {};

LatinLetters::LatinLetters() = default;
LatinLetters::~LatinLetters() = default;

std::string LatinLetters::of(char32_t c)
{
	tried_ = true;
	const std::string alone = utf8Of(c);
	const std::string base = normalize(alone, "NFD-BASE");
	for (const unsigned char b : base)
		if (b >= 0x80)
			return {};
	return base == alone ? std::string() : base;
}

char32_t withDiaeresis(char32_t c)
{
	std::string parts = normalize(utf8Of(c), "NFD");
	const std::string doubleAcute = "\xCC\x8B"; // U+030B
	const std::size_t at = parts.find(doubleAcute);
	if (at == std::string::npos)
		return c;
	parts.replace(at, doubleAcute.size(), "\xCC\x88"); // U+0308
	const char32_t composed = onlyCharacter(normalize(parts, "NFC"));
	return composed ? composed : c;
}

} // namespace placard
