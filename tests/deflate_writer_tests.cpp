// The display's deflate writer (the PNG snapshots' and the kitty images'
// zlib streams) checked against zlib: streams of matches of every length
// and at every distance the writer looks at, of none, and of nothing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/deflate_writer.h"
#include "support/inflate.h"

namespace placard {
namespace {

TEST(DeflateWriter, StreamsInflateBack)
{
	std::mt19937 random(3);
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		size_t pixelBytes;
		size_t rowBytes;
		size_t mostBytes = 0; // of the stream, where it must compress
	};
	std::vector<Case> cases = {
	    {"nothing", {}, 3, 3}, {"one byte", {7}, 3, 3}, {"two", {7, 7}, 3, 3}};
	cases.push_back({"a flat row", std::vector<uint8_t>(3 * 1000, 42), 3, 3000, 40});
	std::vector<uint8_t> noise(5000);
	for (uint8_t &b : noise)
		b = static_cast<uint8_t>(random());
	cases.push_back({"noise", noise, 3, 300});
	// Runs of every length from 1 to 300 (around the longest match, 258,
	// and each length code's extra bits), pixels of one byte.
	std::vector<uint8_t> runs;
	for (size_t length = 1; length <= 300; ++length)
		runs.insert(runs.end(), length, static_cast<uint8_t>(length % 2 == 0 ? length : 255));
	cases.push_back({"runs of 1 to 300", runs, 1, 0});
	// Rows that repeat the one above, and pixels the one before.
	std::vector<uint8_t> rows;
	for (int y = 0; y < 40; ++y)
		for (size_t x = 0; x < 2100; ++x) {
			const uint8_t b = y % 3 == 0 ? noise[x] : rows[rows.size() - 2100];
			rows.push_back(b);
		}
	cases.push_back({"rows", rows, 3, 2100});
	// The farthest distance deflate has (the noise in the second row, matched
	// or not, is some 5,000 bytes more), and a row longer than it can look
	// back: no matches above.
	std::vector<uint8_t> farRow(noise.begin(), noise.end());
	farRow.resize(32768, 1);
	std::vector<uint8_t> farRows = farRow;
	farRows.insert(farRows.end(), farRow.begin(), farRow.end());
	cases.push_back({"rows at the farthest distance", farRows, 1, 32768, 8000});
	cases.push_back({"wide rows", std::vector<uint8_t>(3 * 12000 * 2, 9), 3, 3 * 12000});
	for (const Case &c : cases) {
		std::vector<uint8_t> stream;
		appendZlib(c.bytes, c.pixelBytes, c.rowBytes, stream);
		EXPECT_EQ(test::inflated(stream, c.bytes.size()), c.bytes) << c.name;
		if (c.mostBytes > 0) {
			EXPECT_LT(stream.size(), c.mostBytes) << c.name << ": the matches are found";
		}
	}
}

} // namespace
} // namespace placard
