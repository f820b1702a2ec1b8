// ICU for composition and transliteration. A transliterator is slow to
// make: LatinLetters makes it once, when a text first needs it.
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "tool/text/encodings.h"

namespace placard {

namespace {

// Han, kana and Hangul have no letters of their own in code page 437: a
// reading in Latin letters is not the nearest character but a translation.
constexpr char32_t FIRST_IDEOGRAPHIC = 0x2E80;

} // namespace

std::string composeNfc(std::string_view utf8)
{
	UErrorCode status = U_ZERO_ERROR;
	const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
	if (U_FAILURE(status))
		return std::string(utf8);
	const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
	    icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
	if (nfc->isNormalized(text, status) && U_SUCCESS(status))
		return std::string(utf8);
	status = U_ZERO_ERROR;
	const icu::UnicodeString composed = nfc->normalize(text, status);
	if (U_FAILURE(status))
		return std::string(utf8);
	std::string out;
	composed.toUTF8String(out);
	return out;
}

struct LatinLetters::Rules {
	std::unique_ptr<icu::Transliterator> toLatin;
};

LatinLetters::LatinLetters() = default;
LatinLetters::~LatinLetters() = default;

std::string LatinLetters::of(char32_t c)
{
	if (!tried_) {
		tried_ = true;
		UErrorCode status = U_ZERO_ERROR;
		auto rules = std::make_unique<Rules>();
		rules->toLatin.reset(
		    icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
		if (U_SUCCESS(status) && rules->toLatin)
			rules_ = std::move(rules);
	}
	if (!rules_ || c >= FIRST_IDEOGRAPHIC)
		return {};
	const icu::UnicodeString alone(static_cast<UChar32>(c));
	icu::UnicodeString text = alone;
	rules_->toLatin->transliterate(text);
	if (text.length() == 0 || text == alone)
		return {};
	std::string out;
	text.toUTF8String(out);
	return out;
}

char32_t withDiaeresis(char32_t c)
{
	UErrorCode status = U_ZERO_ERROR;
	const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
	const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
	if (U_FAILURE(status))
		return c;
	icu::UnicodeString parts = nfd->normalize(icu::UnicodeString(static_cast<UChar32>(c)), status);
	if (U_FAILURE(status) || parts.indexOf(static_cast<UChar>(0x030B)) < 0)
		return c;
	parts.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x030B)),
	                     icu::UnicodeString(static_cast<UChar>(0x0308)));
	const icu::UnicodeString composed = nfc->normalize(parts, status);
	if (U_FAILURE(status) || composed.countChar32() != 1)
		return c;
	return static_cast<char32_t>(composed.char32At(0));
}

} // namespace placard
