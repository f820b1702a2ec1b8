// The Unicode work in the studio's WebAssembly, where there is no ICU: the
// browser's own normalization (String.prototype.normalize). The browser has
// no transliterator: LatinLetters gives the letters of a character's
// canonical decomposition without its marks (ř: r), and nothing for the
// letters of other scripts, which ICU would spell in Latin letters (Ж: Zh).
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "pc/cp437.h"
#include "tool/text/encodings.h"
#include "tool/text/private/text_decoding.h"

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
	appendUtf8(s, c);
	return s;
}

// The one character of `utf8`, or 0 where it holds none or more.
char32_t onlyCharacter(const std::string &utf8)
{
	std::size_t i = 0;
	char32_t c = 0;
	return !utf8.empty() && decodeUtf8(utf8, i, c) && i == utf8.size() ? c : 0;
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
