/*
 * Cuts the packed data out of a page's text, decodes its base64 and inflates the result into one
 * vector. webPagePackage drives the other two functions: base64Decode gives it the compressed
 * bytes, and inflateRaw hands back the inflated ones through a callback that appends them. A
 * stream that fails late still gives an empty result, because what was appended is dropped.
 */
#include "support/web_page_package.h"

#include <zlib.h>

namespace placard::test {

std::vector<uint8_t> base64Decode(std::string_view text)
{
	auto digit = [](char c) -> int {
		if (c >= 'A' && c <= 'Z')
			return c - 'A';
		if (c >= 'a' && c <= 'z')
			return c - 'a' + 26;
		if (c >= '0' && c <= '9')
			return c - '0' + 52;
		return c == '+' ? 62 : c == '/' ? 63 : -1;
	};
	std::vector<uint8_t> out;
	uint32_t bits = 0;
	int count = 0;
	for (const char c : text) {
		const int d = digit(c);
		if (d < 0)
			continue;
		// "TW" is 19 and 22, twelve bits: the upper eight give 0x4D and four wait for the next
		// digit.
		bits = (bits << 6) | static_cast<uint32_t>(d);
		count += 6;
		if (count >= 8) {
			count -= 8;
			out.push_back(static_cast<uint8_t>(bits >> count));
		}
	}
	return out;
}

bool inflateRaw(std::span<const uint8_t> compressed,
                const std::function<void(std::span<const uint8_t>)> &take)
{
	z_stream stream{};
	// Negative window bits mean raw deflate, with no zlib header or checksum.
	if (inflateInit2(&stream, -15) != Z_OK)
		return false;
	std::vector<uint8_t> piece(std::size_t(1) << 20);
	stream.next_in = const_cast<Bytef *>(compressed.data());
	stream.avail_in = static_cast<uInt>(compressed.size());
	int status = Z_OK;
	// Cut-off input ends the loop too: inflate reports Z_BUF_ERROR once it can make no progress.
	while (status == Z_OK) {
		stream.next_out = piece.data();
		stream.avail_out = static_cast<uInt>(piece.size());
		status = inflate(&stream, Z_NO_FLUSH);
		take(std::span(piece).first(piece.size() - stream.avail_out));
	}
	const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
	inflateEnd(&stream);
	return whole;
}

std::vector<uint8_t> webPagePackage(std::string_view page)
{
	constexpr std::string_view START = "id=\"placard-package\">";
	const std::size_t from = page.find(START);
	if (from == std::string_view::npos)
		return {};
	const std::size_t start = from + START.size();
	const std::vector<uint8_t> compressed =
	    base64Decode(page.substr(start, page.find("</script>", start) - start));
	std::vector<uint8_t> out;
	if (!inflateRaw(compressed, [&](std::span<const uint8_t> piece) {
		    out.insert(out.end(), piece.begin(), piece.end());
	    }))
		return {};
	return out;
}

} // namespace placard::test
