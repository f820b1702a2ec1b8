// PNG files by hand: the signature, IHDR, PLTE for indexed pictures, one
// IDAT of the deflated rows (filter 0 on every row, which costs nothing
// and suits indexed pictures) and IEND, each chunk with its CRC.
//
// The deflate stream is written here too, as one block of the fixed
// Huffman codes: snapshots are for tests and a quick look, and a whole
// general compressor would be a sixth of the player. The only matches
// looked for are the repeat of the pixel before (runs, which compress the
// flat parts of a picture and its text) and of the row above (dithered
// patterns and the rows of text); a photo's grain leaves a general search
// hunting for matches it seldom finds.
#include "display/headless/private/png_writer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "display/screen_image.h"

namespace placard {

namespace {

constexpr uint8_t COLOR_TYPE_RGB = 2;
constexpr uint8_t COLOR_TYPE_INDEXED = 3;
// PNG allows 2^31 - 1 pixels a side; the rows of filter bytes and RGB
// must also fit a 32-bit length.
constexpr int64_t LARGEST_IMAGE_BYTES = std::numeric_limits<uint32_t>::max() / 2;

constexpr std::array<uint32_t, 256> makeCrcTable()
{
	std::array<uint32_t, 256> table{};
	for (uint32_t n = 0; n < 256; ++n) {
		uint32_t c = n;
		for (int k = 0; k < 8; ++k)
			c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
		table[n] = c;
	}
	return table;
}
constexpr std::array<uint32_t, 256> CRC_TABLE = makeCrcTable();

uint32_t crc32Of(const uint8_t *p, size_t n)
{
	uint32_t c = 0xFFFFFFFFu;
	for (size_t i = 0; i < n; ++i)
		c = CRC_TABLE[(c ^ p[i]) & 0xFF] ^ (c >> 8);
	return c ^ 0xFFFFFFFFu;
}

uint32_t adler32Of(const uint8_t *p, size_t n)
{
	// 5552 bytes is the most that can be summed before b could pass 2^32.
	constexpr size_t CHUNK = 5552;
	uint32_t a = 1;
	uint32_t b = 0;
	while (n > 0) {
		const size_t k = std::min(n, CHUNK);
		for (size_t i = 0; i < k; ++i) {
			a += p[i];
			b += a;
		}
		a %= 65521;
		b %= 65521;
		p += k;
		n -= k;
	}
	return b << 16 | a;
}

// The deflate format's lengths 3 to 258 and distances 1 to 32768: the
// first value of each code and its count of extra bits.
constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DISTANCE_BASE[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int LONGEST_MATCH = 258;
constexpr int FARTHEST_MATCH = 32768;
constexpr int END_OF_BLOCK = 256;

// A Huffman code, its bits already reversed for the stream's order (the
// codes are sent from their highest bit, the stream is filled from the
// lowest).
struct Code {
	uint16_t bits;
	uint8_t length;
};

constexpr uint16_t reversed(unsigned code, int length)
{
	unsigned r = 0;
	for (int i = 0; i < length; ++i)
		r |= ((code >> i) & 1u) << (length - 1 - i);
	return static_cast<uint16_t>(r);
}

// The fixed literal and length codes, symbols 0 to 287.
constexpr std::array<Code, 288> makeFixedCodes()
{
	std::array<Code, 288> codes{};
	for (unsigned s = 0; s < 288; ++s) {
		if (s < 144)
			codes[s] = {reversed(0x30 + s, 8), 8};
		else if (s < 256)
			codes[s] = {reversed(0x190 + s - 144, 9), 9};
		else if (s < 280)
			codes[s] = {reversed(s - 256, 7), 7};
		else
			codes[s] = {reversed(0xC0 + s - 280, 8), 8};
	}
	return codes;
}
constexpr std::array<Code, 288> FIXED_CODES = makeFixedCodes();

// Which length code each match length 0 to 258 has.
constexpr std::array<uint8_t, 259> makeLengthCodes()
{
	std::array<uint8_t, 259> codes{};
	for (int length = 3, code = 0; length <= LONGEST_MATCH; ++length) {
		while (code + 1 < 29 && LENGTH_BASE[code + 1] <= length)
			++code;
		codes[static_cast<size_t>(length)] = static_cast<uint8_t>(code);
	}
	return codes;
}
constexpr std::array<uint8_t, 259> LENGTH_CODES = makeLengthCodes();

class BitWriter {
public:
	explicit BitWriter(std::string &out) : out_(out) {}
	void put(uint32_t bits, int count)
	{
		pending_ |= static_cast<uint64_t>(bits) << filled_;
		filled_ += count;
		while (filled_ >= 8) {
			out_.push_back(static_cast<char>(pending_));
			pending_ >>= 8;
			filled_ -= 8;
		}
	}
	void putCode(int symbol)
	{
		const Code c = FIXED_CODES[static_cast<size_t>(symbol)];
		put(c.bits, c.length);
	}
	void flush()
	{
		if (filled_ > 0)
			out_.push_back(static_cast<char>(pending_));
		pending_ = 0;
		filled_ = 0;
	}

private:
	std::string &out_;
	uint64_t pending_ = 0;
	int filled_ = 0;
};

// A match distance's code with its extra bits, worked out once a stream.
struct DistanceCode {
	int distance = 0; // 0: none
	int code = 0;
};

DistanceCode distanceCode(int distance)
{
	if (distance <= 0 || distance > FARTHEST_MATCH)
		return {};
	int code = 0;
	while (code + 1 < 30 && DISTANCE_BASE[code + 1] <= distance)
		++code;
	return {distance, code};
}

// How many bytes from `at` repeat the ones `distance` before, at most
// `limit`.
int matchLength(const uint8_t *data, size_t at, int distance, int limit)
{
	const uint8_t *p = data + at;
	const uint8_t *q = p - distance;
	int n = 0;
	while (n < limit && p[n] == q[n])
		++n;
	return n;
}

// The zlib stream of `data`: its header, one final block of the fixed
// codes, and the Adler-32 of the data. `pixelBytes` and `rowBytes` are the
// two distances at which a match is looked for.
std::string deflateRows(const std::vector<uint8_t> &data, int pixelBytes, int rowBytes)
{
	std::string out;
	out.reserve(data.size() / 4 + 64);
	out.push_back(0x78); // deflate, 32 KiB window
	out.push_back(0x01); // the fastest level, no dictionary
	BitWriter bits(out);
	bits.put(1, 1); // the final block
	bits.put(1, 2); // of the fixed codes

	const DistanceCode candidates[2] = {distanceCode(pixelBytes), distanceCode(rowBytes)};
	const size_t n = data.size();
	size_t at = 0;
	while (at < n) {
		const int limit = static_cast<int>(std::min<size_t>(LONGEST_MATCH, n - at));
		int bestLength = 0;
		const DistanceCode *best = nullptr;
		for (const DistanceCode &c : candidates) {
			if (c.distance == 0 || at < static_cast<size_t>(c.distance))
				continue;
			const int length = matchLength(data.data(), at, c.distance, limit);
			if (length > bestLength) {
				bestLength = length;
				best = &c;
			}
		}
		if (bestLength < 3) {
			bits.putCode(data[at]);
			++at;
			continue;
		}
		const int lengthCode = LENGTH_CODES[static_cast<size_t>(bestLength)];
		bits.putCode(257 + lengthCode);
		bits.put(static_cast<uint32_t>(bestLength - LENGTH_BASE[lengthCode]),
		         LENGTH_EXTRA[lengthCode]);
		bits.put(reversed(static_cast<unsigned>(best->code), 5), 5);
		bits.put(static_cast<uint32_t>(best->distance - DISTANCE_BASE[best->code]),
		         DISTANCE_EXTRA[best->code]);
		at += static_cast<size_t>(bestLength);
	}
	bits.putCode(END_OF_BLOCK);
	bits.flush();
	const uint32_t adler = adler32Of(data.data(), n);
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back(static_cast<char>(adler >> shift));
	return out;
}

void putUint32(std::string &out, uint32_t v)
{
	out.push_back(static_cast<char>(v >> 24));
	out.push_back(static_cast<char>(v >> 16));
	out.push_back(static_cast<char>(v >> 8));
	out.push_back(static_cast<char>(v));
}

void putChunk(std::string &out, const char type[4], const std::string &data)
{
	putUint32(out, static_cast<uint32_t>(data.size()));
	const size_t typeAt = out.size();
	out.append(type, 4);
	out.append(data);
	// The CRC covers the type and the data.
	const auto *bytes = reinterpret_cast<const uint8_t *>(out.data() + typeAt);
	putUint32(out, crc32Of(bytes, 4 + data.size()));
}

bool sizeFits(int width, int height, int bytesPerPixel)
{
	if (width <= 0 || height <= 0)
		return false;
	const int64_t rowBytes = 1 + static_cast<int64_t>(width) * bytesPerPixel;
	return rowBytes * height <= LARGEST_IMAGE_BYTES;
}

// `rows` holds each row as its filter byte (0) and its pixel bytes.
std::string finishPng(int width, int height, uint8_t colorType, const std::string &palette,
                      const std::vector<uint8_t> &rows)
{
	const int pixelBytes = colorType == COLOR_TYPE_INDEXED ? 1 : 3;
	const int64_t rowBytes = 1 + static_cast<int64_t>(width) * pixelBytes;
	const std::string deflated =
	    deflateRows(rows, pixelBytes, static_cast<int>(std::min<int64_t>(rowBytes, INT32_MAX)));

	std::string header;
	putUint32(header, static_cast<uint32_t>(width));
	putUint32(header, static_cast<uint32_t>(height));
	header.push_back(8); // bits per sample
	header.push_back(static_cast<char>(colorType));
	header.append(3, '\0'); // deflate, adaptive filtering, no interlace

	std::string png("\x89PNG\r\n\x1a\n", 8);
	png.reserve(png.size() + 3 * 12 + header.size() + palette.size() + deflated.size() + 12);
	putChunk(png, "IHDR", header);
	if (!palette.empty())
		putChunk(png, "PLTE", palette);
	putChunk(png, "IDAT", deflated);
	putChunk(png, "IEND", {});
	return png;
}

} // namespace

std::string encodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                             std::span<const uint32_t> palette)
{
	if (!sizeFits(width, height, 1) || palette.empty() || palette.size() > 256 ||
	    indices.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
		return {};
	// A decoder may reject an index beyond the palette: the palette must
	// reach the highest index used.
	const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
	const uint8_t highest = *std::max_element(indices.begin(), indices.begin() + pixelCount);
	if (highest >= palette.size())
		return {};

	std::string plte;
	plte.reserve(palette.size() * 3);
	for (const uint32_t c : palette) {
		plte.push_back(static_cast<char>(c >> 16));
		plte.push_back(static_cast<char>(c >> 8));
		plte.push_back(static_cast<char>(c));
	}
	const size_t w = static_cast<size_t>(width);
	std::vector<uint8_t> rows((w + 1) * static_cast<size_t>(height));
	for (size_t y = 0, h = static_cast<size_t>(height); y < h; ++y) {
		rows[y * (w + 1)] = 0;
		std::copy_n(indices.begin() + static_cast<std::ptrdiff_t>(y * w), w,
		            rows.begin() + static_cast<std::ptrdiff_t>(y * (w + 1) + 1));
	}
	return finishPng(width, height, COLOR_TYPE_INDEXED, plte, rows);
}

std::string encodeRgbPng(int width, int height, std::span<const uint32_t> pixels)
{
	if (!sizeFits(width, height, 3) ||
	    pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
		return {};
	const size_t w = static_cast<size_t>(width);
	std::vector<uint8_t> rows((3 * w + 1) * static_cast<size_t>(height));
	uint8_t *out = rows.data();
	const uint32_t *in = pixels.data();
	for (size_t y = 0, h = static_cast<size_t>(height); y < h; ++y) {
		*out++ = 0;
		for (size_t x = 0; x < w; ++x) {
			const uint32_t p = *in++;
			*out++ = static_cast<uint8_t>(p >> 16);
			*out++ = static_cast<uint8_t>(p >> 8);
			*out++ = static_cast<uint8_t>(p);
		}
	}
	return finishPng(width, height, COLOR_TYPE_RGB, {}, rows);
}

std::string encodeScreenPng(const Screen &screen)
{
	if (screen.kind == ScreenKind::Graphics) {
		if (screen.width <= 0 || screen.height <= 0)
			return {};
		// Pixel values index the whole 256-entry palette, as renderScreen
		// shows them; the pixels the buffer lacks show colour 0.
		const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
		std::span<const uint8_t> indices(screen.pixels);
		std::vector<uint8_t> padded;
		if (indices.size() < count) {
			padded.assign(indices.begin(), indices.end());
			padded.resize(count, 0);
			indices = padded;
		}
		indices = indices.first(count);
		const size_t used = 1 + *std::max_element(indices.begin(), indices.end());
		std::vector<uint32_t> palette(used);
		for (size_t i = 0; i < used; ++i)
			palette[i] = rgbOf(screen.palette[i]);
		return encodeIndexedPng(screen.width, screen.height, indices, palette);
	}
	ScreenImage image;
	renderScreen(screen, image);
	return encodeRgbPng(image.width, image.height, image.pixels);
}

} // namespace placard
