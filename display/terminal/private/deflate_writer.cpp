// The zlib stream: the two header bytes, one final block of fixed Huffman
// codes (RFC 1951, 3.2.6), the Adler-32 of the data. Bits go out from the
// least significant; Huffman codes are sent from their most significant
// bit, so they are reversed on the way.
#include "display/terminal/private/deflate_writer.h"

#include <algorithm>

namespace placard::terminal {

namespace {

constexpr size_t MIN_MATCH = 3;
constexpr size_t MAX_MATCH = 258;
constexpr size_t MAX_DISTANCE = 32768;
constexpr int END_OF_BLOCK = 256;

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

class BitWriter {
public:
	explicit BitWriter(std::vector<uint8_t> &out) : out_(out) {}

	void bits(uint32_t value, int count)
	{
		buffer_ |= value << filled_;
		filled_ += count;
		while (filled_ >= 8) {
			out_.push_back(static_cast<uint8_t>(buffer_));
			buffer_ >>= 8;
			filled_ -= 8;
		}
	}

	// A Huffman code of `length` bits, its first bit the most significant.
	void code(uint32_t value, int length)
	{
		uint32_t reversed = 0;
		for (int i = 0; i < length; ++i)
			reversed |= ((value >> i) & 1) << (length - 1 - i);
		bits(reversed, length);
	}

	void flush()
	{
		if (filled_ > 0)
			out_.push_back(static_cast<uint8_t>(buffer_));
		buffer_ = 0;
		filled_ = 0;
	}

private:
	std::vector<uint8_t> &out_;
	uint32_t buffer_ = 0;
	int filled_ = 0;
};

// A literal byte or length symbol in the fixed code.
void symbol(BitWriter &w, int s)
{
	if (s < 144)
		w.code(static_cast<uint32_t>(0x30 + s), 8);
	else if (s < 256)
		w.code(static_cast<uint32_t>(0x190 + s - 144), 9);
	else if (s < 280)
		w.code(static_cast<uint32_t>(s - 256), 7);
	else
		w.code(static_cast<uint32_t>(0xc0 + s - 280), 8);
}

void match(BitWriter &w, size_t length, size_t distance)
{
	int l = 28;
	while (LENGTH_BASE[l] > length)
		--l;
	symbol(w, 257 + l);
	w.bits(static_cast<uint32_t>(length - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
	int d = 29;
	while (DISTANCE_BASE[d] > distance)
		--d;
	w.code(static_cast<uint32_t>(d), 5);
	w.bits(static_cast<uint32_t>(distance - DISTANCE_BASE[d]), DISTANCE_EXTRA[d]);
}

size_t matchLength(const uint8_t *bytes, size_t at, size_t count, size_t distance)
{
	const size_t limit = std::min(MAX_MATCH, count - at);
	size_t n = 0;
	while (n < limit && bytes[at + n] == bytes[at + n - distance])
		++n;
	return n;
}

} // namespace

void writeZlib(const uint8_t *bytes, size_t count, size_t rowBytes, std::vector<uint8_t> &out)
{
	out.push_back(0x78); // deflate, a 32 KiB window
	out.push_back(0x01); // no dictionary, the check bits
	BitWriter w(out);
	w.bits(1, 1); // the final block
	w.bits(1, 2); // of fixed codes
	const size_t distances[2] = {3, rowBytes};
	for (size_t at = 0; at < count;) {
		size_t best = 0;
		size_t bestDistance = 0;
		for (const size_t distance : distances) {
			if (distance == 0 || distance > at || distance > MAX_DISTANCE)
				continue;
			const size_t n = matchLength(bytes, at, count, distance);
			if (n > best) {
				best = n;
				bestDistance = distance;
			}
		}
		if (best >= MIN_MATCH) {
			match(w, best, bestDistance);
			at += best;
		} else {
			symbol(w, bytes[at]);
			++at;
		}
	}
	symbol(w, END_OF_BLOCK);
	w.flush();
	// Adler-32, the sums reduced every 5552 bytes (the most that cannot
	// overflow 32 bits).
	uint32_t a = 1;
	uint32_t b = 0;
	for (size_t i = 0; i < count;) {
		const size_t end = std::min(count, i + 5552);
		for (; i < end; ++i) {
			a += bytes[i];
			b += a;
		}
		a %= 65521;
		b %= 65521;
	}
	const uint32_t adler = b << 16 | a;
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back(static_cast<uint8_t>(adler >> shift));
}

} // namespace placard::terminal
