/*
 * Turns base64 text into bytes by gathering six bits a digit and giving out a byte whenever eight
 * are there.
 */
#include "support/base64.h"

namespace placard::test {

std::vector<uint8_t> fromBase64(std::string_view text)
{
	constexpr std::string_view DIGITS =
	    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::vector<uint8_t> out;
	uint32_t bits = 0;
	int count = 0;
	for (const char c : text) {
		const size_t d = DIGITS.find(c);
		if (d == std::string_view::npos)
			continue;
		// Bits already given out drift off the top harmlessly, as the type is unsigned; only the
		// low count bits still matter.
		bits = bits << 6 | static_cast<uint32_t>(d);
		count += 6;
		if (count >= 8) {
			count -= 8;
			out.push_back(static_cast<uint8_t>(bits >> count));
		}
	}
	return out;
}

} // namespace placard::test
