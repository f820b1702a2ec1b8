// The encodings that texts come in, through the system's iconv, and the
// Unicode work that turns their characters into code page 437 ones: NFC
// composition and the nearest letters, through ICU.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace placard {

// Whether iconv knows `charset` (latin1, cp1252, cp850, koi8-r, ...).
bool knownCharset(const std::string &charset);

// `bytes` in `charset` as UTF-8. Throws ToolError naming `name` and the
// byte where the text is not valid in that charset.
std::string charsetToUtf8(std::string_view bytes, const std::string &charset,
                          std::string_view name);

// Decomposed accents composed: "e" and U+0301 become "é".
std::string composeNfc(std::string_view utf8);

// Plain Latin letters for characters with accents or of other scripts
// (ř: r, Ж: Zh). The rules are read at the first character asked for.
class LatinLetters {
public:
	LatinLetters();
	~LatinLetters();
	LatinLetters(const LatinLetters &) = delete;
	LatinLetters &operator=(const LatinLetters &) = delete;

	// `c` in plain Latin letters, as UTF-8; empty when there are none.
	std::string of(char32_t c);

private:
	struct Rules;
	std::unique_ptr<Rules> rules_;
	bool tried_ = false;
};

// `c` with its double acute accent read as a diaeresis (ő: ö, ű: ü), as
// Hungarian is written where the double acute is missing; `c` itself for
// any other character.
char32_t withDiaeresis(char32_t c);

} // namespace placard
