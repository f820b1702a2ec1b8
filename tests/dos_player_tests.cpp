// The DOS player's .EXE as its linker script writes it: an MZ header that
// DOS loads as it is, the Package offset where the tool and the player look
// for it, and the size and memory budget.
#ifdef PLACARD_DOS_PLAYER_PATH

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "package/package_offset.h"

namespace placard {
namespace {

constexpr uint32_t EXE_BUDGET = 32 * 1024;
constexpr uint32_t MEMORY_BUDGET = 128 * 1024;
constexpr uint32_t PSP_SIZE = 256;

uint16_t word(const std::vector<uint8_t> &b, size_t at)
{
	return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(DosPlayer, ExeHeaderLoadsTheWholeFileWithinTheBudget)
{
	std::ifstream in(PLACARD_DOS_PLAYER_PATH, std::ios::binary);
	const std::vector<uint8_t> exe(std::istreambuf_iterator<char>(in), {});
	ASSERT_GE(exe.size(), 64u);
	EXPECT_EQ(exe[0], 'M');
	EXPECT_EQ(exe[1], 'Z');
	// The pages and the bytes in the last one give the file's own length,
	// so that DOS loads the player and nothing of the Package behind it.
	const uint32_t lastPage = word(exe, 2);
	const uint32_t pages = word(exe, 4);
	EXPECT_EQ((pages - (lastPage ? 1 : 0)) * 512 + lastPage, exe.size());
	EXPECT_EQ(word(exe, 6), 0) << "relocations";
	const uint32_t header = word(exe, 8) * 16u;
	EXPECT_EQ(header, 32u);
	EXPECT_EQ(word(exe, 10), word(exe, 12)) << "more memory than it needs";
	// SS:SP lies in the data segment behind the code, CS:IP at the start code.
	const uint32_t dataSegment = word(exe, 14) * 16u;
	EXPECT_GT(dataSegment, 0u);
	EXPECT_LT(dataSegment, exe.size() - header);
	EXPECT_EQ(word(exe, 16) % 2, 0) << "SP";
	EXPECT_EQ(word(exe, 22), 0) << "CS";
	EXPECT_LT(word(exe, 20), dataSegment) << "IP";

	uint32_t offset = 0;
	ASSERT_TRUE(findPackageOffset(exe.data(), exe.size(), offset));
	EXPECT_EQ(offset, exe.size());

	EXPECT_LE(exe.size(), EXE_BUDGET);
	const uint32_t memory =
	    PSP_SIZE + static_cast<uint32_t>(exe.size()) - header + word(exe, 10) * 16u;
	EXPECT_LE(memory, MEMORY_BUDGET);
	// The data segment has all of 64 KB: data, bss and stack.
	EXPECT_GE(static_cast<uint32_t>(exe.size()) - header + word(exe, 10) * 16u,
	          dataSegment + 0x10000);
	std::printf("DOS player: %zu bytes, %u bytes of memory\n", exe.size(), memory);
}

} // namespace
} // namespace placard

#endif
