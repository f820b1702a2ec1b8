// The zlib stream: its two header bytes, one final block of the fixed
// Huffman codes (RFC 1951, 3.2.6), the Adler-32 of the data. The stream is
// filled from the lowest bit of each byte; Huffman codes are sent from
// their highest bit, so the tables hold them reversed.
#include "display/deflate_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace placard {

namespace {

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
constexpr size_t SHORTEST_MATCH = 3;
constexpr size_t LONGEST_MATCH = 258;
constexpr size_t FARTHEST_MATCH = 32768;
constexpr int END_OF_BLOCK = 256;

// A Huffman code, its bits already reversed for the stream's order.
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
constexpr std::array<uint8_t, LONGEST_MATCH + 1> makeLengthCodes()
{
	std::array<uint8_t, LONGEST_MATCH + 1> codes{};
	for (size_t length = SHORTEST_MATCH, code = 0; length <= LONGEST_MATCH; ++length) {
		while (code + 1 < 29 && LENGTH_BASE[code + 1] <= length)
			++code;
		codes[length] = static_cast<uint8_t>(code);
	}
	return codes;
}
constexpr std::array<uint8_t, LONGEST_MATCH + 1> LENGTH_CODES = makeLengthCodes();

// The bits of the stream, written into room made for the most a stream
// of this many bytes can take (9 bits a byte, as a literal takes at most
// and a match of n bytes no more), four bytes at a time.
class BitWriter {
public:
	BitWriter(std::vector<uint8_t> &out, size_t most) : out_(out), start_(out.size())
	{
		out_.resize(start_ + most);
	}
	void put(uint32_t bits, int count)
	{
		pending_ |= static_cast<uint64_t>(bits) << filled_;
		filled_ += count;
		if (filled_ >= 32) {
			uint8_t *p = out_.data() + start_ + written_;
			p[0] = static_cast<uint8_t>(pending_);
			p[1] = static_cast<uint8_t>(pending_ >> 8);
			p[2] = static_cast<uint8_t>(pending_ >> 16);
			p[3] = static_cast<uint8_t>(pending_ >> 24);
			written_ += 4;
			pending_ >>= 32;
			filled_ -= 32;
		}
	}
	void putCode(int symbol)
	{
		const Code c = FIXED_CODES[static_cast<size_t>(symbol)];
		put(c.bits, c.length);
	}
	// The last bits, to a whole byte; `out` cut to what was written.
	void finish()
	{
		for (; filled_ > 0; filled_ -= 8, pending_ >>= 8)
			out_[start_ + written_++] = static_cast<uint8_t>(pending_);
		out_.resize(start_ + written_);
	}

private:
	std::vector<uint8_t> &out_;
	size_t start_;
	size_t written_ = 0;
	uint64_t pending_ = 0;
	int filled_ = 0;
};

// A match distance's code, worked out once a stream.
struct DistanceCode {
	size_t distance = 0; // 0: none
	int code = 0;
};

DistanceCode distanceCode(size_t distance)
{
	if (distance == 0 || distance > FARTHEST_MATCH)
		return {};
	int code = 0;
	while (code + 1 < 30 && DISTANCE_BASE[code + 1] <= distance)
		++code;
	return {distance, code};
}

// How many bytes from `p` repeat the ones `distance` before, at most
// `limit`.
size_t matchLength(const uint8_t *p, size_t distance, size_t limit)
{
	const uint8_t *q = p - distance;
	if (limit == 0 || p[0] != q[0])
		return 0; // as most are in a photograph
	size_t n = 0;
	// Eight bytes at a time: the first that differs is the lowest byte of
	// the difference on a little-endian machine.
	if constexpr (std::endian::native == std::endian::little) {
		for (; n + 8 <= limit; n += 8) {
			uint64_t a;
			uint64_t b;
			std::memcpy(&a, p + n, 8);
			std::memcpy(&b, q + n, 8);
			if (a != b)
				return n + static_cast<size_t>(std::countr_zero(a ^ b) / 8);
		}
	}
	while (n < limit && p[n] == q[n])
		++n;
	return n;
}

uint32_t adler32Of(std::span<const uint8_t> bytes)
{
	// 5552 bytes is the most that can be summed before b could pass 2^32.
	constexpr size_t CHUNK = 5552;
	uint32_t a = 1;
	uint32_t b = 0;
	for (size_t at = 0; at < bytes.size();) {
		const size_t end = std::min(bytes.size(), at + CHUNK);
		for (; at < end; ++at) {
			a += bytes[at];
			b += a;
		}
		a %= 65521;
		b %= 65521;
	}
	return b << 16 | a;
}

} // namespace

void appendZlib(std::span<const uint8_t> bytes, size_t pixelBytes, size_t rowBytes,
                std::vector<uint8_t> &out)
{
	out.push_back(0x78); // deflate, a 32 KiB window
	out.push_back(0x01); // the fastest level, no dictionary
	BitWriter bits(out, bytes.size() / 8 * 9 + 16);
	bits.put(1, 1); // the final block
	bits.put(1, 2); // of the fixed codes

	const DistanceCode candidates[2] = {distanceCode(pixelBytes), distanceCode(rowBytes)};
	const uint8_t *data = bytes.data();
	const size_t n = bytes.size();
	for (size_t at = 0; at < n;) {
		const size_t limit = std::min(LONGEST_MATCH, n - at);
		size_t bestLength = 0;
		const DistanceCode *best = nullptr;
		for (const DistanceCode &c : candidates) {
			if (c.distance == 0 || at < c.distance)
				continue;
			const size_t length = matchLength(data + at, c.distance, limit);
			if (length > bestLength) {
				bestLength = length;
				best = &c;
			}
		}
		if (bestLength < SHORTEST_MATCH) {
			bits.putCode(data[at]);
			++at;
			continue;
		}
		const int lengthCode = LENGTH_CODES[bestLength];
		bits.putCode(257 + lengthCode);
		bits.put(static_cast<uint32_t>(bestLength - LENGTH_BASE[lengthCode]),
		         LENGTH_EXTRA[lengthCode]);
		bits.put(reversed(static_cast<unsigned>(best->code), 5), 5);
		bits.put(static_cast<uint32_t>(best->distance - DISTANCE_BASE[best->code]),
		         DISTANCE_EXTRA[best->code]);
		at += bestLength;
	}
	bits.putCode(END_OF_BLOCK);
	bits.finish();
	const uint32_t adler = adler32Of(bytes);
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back(static_cast<uint8_t>(adler >> shift));
}

} // namespace placard
