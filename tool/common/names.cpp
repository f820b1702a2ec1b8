// The nearest name to a mistyped one, and values shown in messages.
#include "tool/common/names.h"

#include <algorithm>
#include <cstdint>

namespace placard {

// Keeps one row of the edit table: after round i, row[j] is the distance from the first i bytes of
// `a` to the first j of `b`. It compares bytes, so one changed non-ASCII letter can count more
// than once.
std::size_t editDistance(const std::string &a, const std::string &b)
{
	std::vector<std::size_t> row(b.size() + 1);
	for (std::size_t j = 0; j <= b.size(); ++j)
		row[j] = j;
	for (std::size_t i = 1; i <= a.size(); ++i) {
		// The old row[j - 1] is still needed for a change, but the loop has overwritten it by
		// then, so it is carried here.
		std::size_t diagonal = row[0];
		row[0] = i;
		for (std::size_t j = 1; j <= b.size(); ++j) {
			const std::size_t up = row[j];
			// For "ab" and "b" the last cell is 1 after 'a' and stays 1 after 'b', where the
			// diagonal 1 costs nothing more.
			row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
			diagonal = up;
		}
	}
	return row[b.size()];
}

std::string nearestName(const std::string &word, const std::vector<std::string> &names)
{
	std::string best;
	std::size_t bestDistance = SIZE_MAX;
	// Only a smaller distance replaces the best, so the earlier of two equally near names wins.
	for (const std::string &n : names)
		if (const std::size_t d = editDistance(word, n); d < bestDistance)
			best = n, bestDistance = d;
	return best;
}

namespace {

// The length of the UTF-8 sequence at `at` (a character up to U+10FFFF,
// neither a surrogate nor a longer form than needed), or 0.
std::size_t utf8Length(std::string_view s, std::size_t at)
{
	const auto b = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
	const uint8_t lead = b(at);
	const std::size_t n = lead < 0x80                    ? 1
	                      : lead >= 0xC2 && lead <= 0xDF ? 2
	                      : lead >= 0xE0 && lead <= 0xEF ? 3
	                      : lead >= 0xF0 && lead <= 0xF4 ? 4
	                                                     : 0;
	// Must come before the reads below, which would otherwise run past a sequence cut off at the
	// end.
	if (n == 0 || at + n > s.size())
		return 0;
	for (std::size_t i = 1; i < n; ++i)
		if ((b(at + i) & 0xC0) != 0x80)
			return 0;
	if ((lead == 0xE0 && b(at + 1) < 0xA0) || (lead == 0xED && b(at + 1) > 0x9F) ||
	    (lead == 0xF0 && b(at + 1) < 0x90) || (lead == 0xF4 && b(at + 1) > 0x8F))
		return 0;
	return n;
}

} // namespace

std::string shown(std::string_view value)
{
	constexpr char HEX[] = "0123456789ABCDEF";
	std::string out;
	std::size_t characters = 0;
	std::size_t at = 0;
	while (at < value.size()) {
		const auto byte = static_cast<uint8_t>(value[at]);
		const std::size_t n = utf8Length(value, at);
		if (characters < SHOWN_CHARACTERS) {
			if (n == 0 || byte < 0x20 || byte == 0x7F)
				out += std::string("\\x") + HEX[byte >> 4] + HEX[byte & 15];
			else
				out.append(value.substr(at, n));
		}
		// Counts on past the limit, since the closing note gives the whole length.
		++characters;
		at += n == 0 ? 1 : n;
	}
	if (characters > SHOWN_CHARACTERS)
		out += "... (" + std::to_string(characters) + " characters)";
	return out;
}

} // namespace placard
