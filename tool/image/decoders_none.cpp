// Where the tool has no decoders of image files (the studio's WebAssembly,
// whose browser decodes the pictures): an indexed PNG is written
// uncompressed (stored deflate blocks), for `build --from` to read, and no
// image file is read but those PNG files.
#include <algorithm>
#include <array>
#include <string_view>

#include "tool/image/image.h"

#include "tool/common/files.h"
#include "tool/common/tool_error.h"
#include "tool/image/png_io.h"

namespace placard {

namespace {

// The CRC-32 that PNG uses, bit by bit without a table. The inversions on entry and exit cancel
// out between calls, so passing an earlier result as `crc` continues it over more data.
uint32_t crc32(const uint8_t *data, std::size_t n, uint32_t crc = 0)
{
	crc = ~crc;
	for (std::size_t i = 0; i < n; ++i) {
		crc ^= data[i];
		// The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
		// applied without a branch.
		for (int k = 0; k < 8; ++k)
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
	}
	return ~crc;
}

// PNG numbers and the Adler-32 have their highest byte first: 258 becomes 00 00 01 02.
void putBig(std::vector<uint8_t> &out, uint32_t v)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back(static_cast<uint8_t>(v >> shift));
}

// `type` must have at least four characters. The length counts the data alone, while the CRC
// covers type and data, which is why `start` is taken after the length. IEND, with no data, still
// gets a CRC of its type.
void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data)
{
	putBig(out, static_cast<uint32_t>(data.size()));
	const std::size_t start = out.size();
	out.insert(out.end(), type, type + 4);
	out.insert(out.end(), data.begin(), data.end());
	putBig(out, crc32(out.data() + start, out.size() - start));
}

} // namespace

std::vector<uint8_t> encodeIndexedPng(const IndexedImage &image)
{
	// One byte a pixel is required, since the row copies below take exactly width bytes each. The
	// cast makes the product a size_t before it can overflow an int.
	if (image.width <= 0 || image.height <= 0 || image.palette.empty() ||
	    image.palette.size() > 256 ||
	    image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
		throw ToolError("cannot write a PNG of " + std::to_string(image.width) + " x " +
		                std::to_string(image.height) + " with " +
		                std::to_string(image.palette.size()) + " colours");
	std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	std::vector<uint8_t> header;
	putBig(header, static_cast<uint32_t>(image.width));
	putBig(header, static_cast<uint32_t>(image.height));
	header.insert(header.end(), {8, 3, 0, 0, 0}); // 8 bits, indexed, no interlace
	chunk(out, "IHDR", header);
	std::vector<uint8_t> palette;
	for (const auto &c : image.palette)
		palette.insert(palette.end(), c.begin(), c.end());
	chunk(out, "PLTE", palette);

	// The rows, each after its filter byte 0, in a zlib stream of stored
	// blocks of up to 65535 bytes, with its Adler-32.
	std::vector<uint8_t> raw;
	raw.reserve(image.pixels.size() + image.height);
	for (int y = 0; y < image.height; ++y) {
		raw.push_back(0);
		const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
		raw.insert(raw.end(), row, row + image.width);
	}
	// The zlib header: deflate with a 32 KB window, and a second byte that makes 0x7801 a multiple
	// of 31, as zlib demands.
	std::vector<uint8_t> z = {0x78, 0x01};
	// 70000 bytes become a block of 65535 with flag 0 and one of 4465 with flag 1.
	for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
		const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
		// The low bit marks the last block and the two type bits stay 0 for "stored"; the rest of
		// the byte is padding, as a stored length starts on a byte boundary.
		z.push_back(at + n == raw.size() ? 1 : 0);
		// Lengths in deflate are low byte first, followed by their complement: 4465 (0x1171) is
		// written 71 11 8E EE.
		z.push_back(static_cast<uint8_t>(n));
		z.push_back(static_cast<uint8_t>(n >> 8));
		z.push_back(static_cast<uint8_t>(~n));
		z.push_back(static_cast<uint8_t>(~n >> 8));
		z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
		         raw.begin() + static_cast<std::ptrdiff_t>(at + n));
		if (at + n == raw.size())
			break;
	}
	// Taken over the rows with their filter bytes, not over the block headers. Rows of the two
	// bytes 0 and 1 end with a = 2 and b = 3, written as 0x00030002.
	uint32_t a = 1, b = 0;
	for (const uint8_t v : raw) {
		a = (a + v) % 65521;
		b = (b + a) % 65521;
	}
	putBig(z, b << 16 | a);
	chunk(out, "IDAT", z);
	chunk(out, "IEND", {});
	return out;
}

namespace {

// The caller makes sure that four bytes stand at `at`. The casts keep a top byte of 0x80 or more
// from being shifted into an int's sign.
uint32_t getBig(std::span<const uint8_t> b, std::size_t at)
{
	return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

// Reads back only what encodeIndexedPng writes: 8-bit indexed rows, each of
// filter 0, in stored deflate blocks. Any other PNG is refused by name.
std::optional<IndexedImage> decodeIndexedPng(std::span<const uint8_t> bytes,
                                             const std::string &name)
{
	static constexpr std::array<uint8_t, 8> SIGNATURE = {0x89, 'P',  'N',  'G',
	                                                     '\r', '\n', 0x1A, '\n'};
	// An empty result means "not a PNG of this kind", while a PNG that is broken or packed in
	// another way throws.
	if (bytes.size() < SIGNATURE.size() ||
	    !std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin()))
		return std::nullopt;
	const auto unread = [&] {
		return ToolError(name + ": this build of placard reads only the uncompressed indexed PNG "
		                        "files that it writes itself");
	};
	IndexedImage image;
	std::vector<uint8_t> z;
	bool indexed = false;
	// 12 bytes are the length, type and CRC around a chunk's data; having them here also keeps the
	// subtraction below from wrapping.
	for (std::size_t at = 8; at + 12 <= bytes.size();) {
		const uint32_t length = getBig(bytes, at);
		if (length > bytes.size() - at - 12)
			throw ToolError(name + ": the PNG ends early");
		const std::string_view type(reinterpret_cast<const char *>(bytes.data() + at + 4), 4);
		const std::span<const uint8_t> data = bytes.subspan(at + 8, length);
		if (type == "IHDR") {
			if (length != 13)
				throw unread();
			// A size of 2^31 or more turns negative here and is refused by the range check below.
			image.width = static_cast<int>(getBig(data, 0));
			image.height = static_cast<int>(getBig(data, 4));
			indexed = data[8] == 8 && data[9] == 3 && data[12] == 0;
			if (!indexed)
				return std::nullopt; // a PNG of another colour type
			if (image.width <= 0 || image.height <= 0 || image.width > 32767 ||
			    image.height > 32767)
				throw unread();
		} else if (type == "PLTE") {
			for (std::size_t i = 0; i + 2 < data.size(); i += 3)
				image.palette.push_back({data[i], data[i + 1], data[i + 2]});
		} else if (type == "IDAT") {
			// The IDAT chunks form one zlib stream, so they are joined before a block is read; a
			// block may span two of them.
			z.insert(z.end(), data.begin(), data.end());
		} else if (type == "IEND") {
			break;
		}
		at += 12 + length;
	}
	// The least a zlib stream holds around its blocks: two header bytes and four of Adler-32.
	if (!indexed || image.palette.empty() || z.size() < 6)
		throw unread();
	const std::size_t rowBytes = static_cast<std::size_t>(image.width) + 1;
	// With sides of at most 32767 this stays under 2^30, so it fits a 32-bit size_t as well.
	const std::size_t want = rowBytes * static_cast<std::size_t>(image.height);
	std::vector<uint8_t> raw;
	raw.reserve(want);
	// Past the two bytes of the zlib header.
	std::size_t at = 2;
	for (bool last = false; !last;) {
		// Five bytes head a stored block; bits 1 and 2 give its type, and anything but 0 is
		// compressed.
		if (at + 5 > z.size() || (z[at] & 6) != 0)
			throw unread();
		last = z[at] & 1;
		const std::size_t n = z[at + 1] | std::size_t(z[at + 2]) << 8;
		at += 5;
		// Tested before the copy, so that `raw` never grows beyond what the header's size calls
		// for.
		if (n > z.size() - at || raw.size() + n > want)
			throw unread();
		raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(at),
		           z.begin() + static_cast<std::ptrdiff_t>(at + n));
		at += n;
	}
	// The blocks may also end too soon; the row copies below need every byte.
	if (raw.size() != want)
		throw unread();
	image.pixels.reserve(want - image.height);
	for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
		// Only filter 0 leaves a row's bytes as the colour indices themselves; other filters would
		// have to be undone first.
		if (raw[y * rowBytes] != 0)
			throw unread();
		image.pixels.insert(image.pixels.end(),
		                    raw.begin() + static_cast<std::ptrdiff_t>(y * rowBytes + 1),
		                    raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
	}
	return image;
}

// The path also serves as the name in decodeIndexedPng's messages, and its empty result is passed
// on.
std::optional<IndexedImage> readIndexedPng(const std::string &path)
{
	return decodeIndexedPng(readFileBytes(path, IMAGE_READ_LIMIT), path);
}

RgbImage loadPicture(const std::string &path, const ScalePlanner &, std::array<uint8_t, 3>,
                     const std::function<void(const std::string &)> &)
{
	throw ToolError(path + ": this build of placard decodes no image files");
}

} // namespace placard
