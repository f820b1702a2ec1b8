// The Package stream's refill and re-alignment at the block boundaries.
#include "package/package_stream.h"

#include <gtest/gtest.h>

#include "support/machine_fixture.h"

namespace placard {
namespace {

using test::MachineFixture;

std::vector<uint8_t> numberedBytes(size_t n)
{
	std::vector<uint8_t> bytes(n);
	for (size_t i = 0; i < n; ++i)
		bytes[i] = static_cast<uint8_t>(i % 251);
	return bytes;
}

TEST(PackageStream, TheReadThatConsumesTheLastByteRefills)
{
	const size_t size = 2 * BLOCK_SIZE; // an exact multiple of the block size
	MachineFixture f(numberedBytes(size));
	Presentation &p = f.presentation();
	PackageStream &s = p.stream;
	s.open(0);
	s.fillCount = s.fillBlock();
	ASSERT_EQ(s.fillCount, BLOCK_SIZE);
	for (size_t i = 0; i < size; ++i) {
		ASSERT_EQ(s.nextByte(), static_cast<uint8_t>(i % 251)) << i;
		if (i + 1 == BLOCK_SIZE) {
			EXPECT_EQ(s.readPosition, 0);
			EXPECT_EQ(s.fillCount, BLOCK_SIZE);
		}
	}
	// The final fill met the end of the file right after its last byte.
	EXPECT_EQ(s.fillCount, 0);
	EXPECT_EQ(s.readPosition, 0);
	EXPECT_FALSE(s.pastEnd);
	EXPECT_EQ(s.nextByte(), END_OF_TEXT);
	EXPECT_TRUE(s.pastEnd);
	EXPECT_EQ(s.readPosition, 0);
}

TEST(PackageStream, DirectReadsKeepTheByteWhenNoneIsDelivered)
{
	MachineFixture f(std::vector<uint8_t>{7});
	PackageStream &s = f.presentation().stream;
	s.open(0);
	uint8_t b = 99;
	EXPECT_EQ(s.readDirectByte(b), 1u);
	EXPECT_EQ(b, 7);
	EXPECT_EQ(s.readDirectByte(b), 0u);
	EXPECT_EQ(b, 7);
}

// The buffer is all zero at the start and keeps what reads placed in it:
// a direct read that the file cuts short shows exactly those bytes beyond
// what it delivered.
TEST(PackageStream, ShortDirectReadsShowZerosOrWhatEarlierReadsPlaced)
{
	MachineFixture f(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
	PackageStream &s = f.presentation().stream;
	s.open(4);
	EXPECT_EQ(s.readDirectBlock(9), 2u);
	EXPECT_EQ(std::vector<uint8_t>(s.blockBuffer.begin(), s.blockBuffer.begin() + 9),
	          (std::vector<uint8_t>{5, 6, 0, 0, 0, 0, 0, 0, 0}));
	s.open(0);
	s.fillCount = s.fillBlock();
	s.open(5);
	EXPECT_EQ(s.readDirectBlock(8), 1u);
	EXPECT_EQ(std::vector<uint8_t>(s.blockBuffer.begin(), s.blockBuffer.begin() + 8),
	          (std::vector<uint8_t>{6, 2, 3, 4, 5, 6, 0, 0}));
}

class Realignment : public ::testing::TestWithParam<size_t> {};

// After `consumed` bytes through the buffer the next byte must stand at
// position 0, wherever the block boundary fell.
TEST_P(Realignment, PutsTheNextByteAtPositionZero)
{
	const size_t consumed = GetParam();
	const size_t size = 100000;
	MachineFixture f(numberedBytes(size));
	PackageStream &s = f.presentation().stream;
	s.open(0);
	s.fillCount = s.fillBlock();
	for (size_t i = 0; i < consumed; ++i)
		s.nextByte();
	s.realignForText();
	EXPECT_EQ(s.readPosition, 0);
	const size_t left = size - consumed;
	EXPECT_EQ(s.fillCount, std::min<size_t>(left, BLOCK_SIZE));
	if (left > 0) {
		EXPECT_EQ(s.blockBuffer[0], static_cast<uint8_t>(consumed % 251));
	}
}

INSTANTIATE_TEST_SUITE_P(Boundaries, Realignment,
                         ::testing::Values(0, 1, 17, BLOCK_SIZE - 1, BLOCK_SIZE, BLOCK_SIZE + 1,
                                           2 * BLOCK_SIZE, 99999, 100000));

} // namespace
} // namespace placard
