// The starting palettes: CGA, EGA and the VGA default DAC, entry by entry.
#include <gtest/gtest.h>

#include "pc/palettes.h"

namespace placard {
namespace {

// Where a hue step of a block sits on the colour wheel, as level indices
// 0..4: red rises, blue falls, green rises, red falls, blue rises, green falls.
Rgb6 hueIndices(int step)
{
	// The casts are needed because a non-constant int may not be narrowed inside braces.
	const auto idx = [](int v) { return static_cast<uint8_t>(v); };
	if (step < 4)
		return {idx(step), 0, 4};
	// Blue starts at 8 - 4 = 4 and is down to 1 at step 7, so each corner colour appears once, as
	// the first step of the next branch.
	if (step < 8)
		return {4, 0, idx(8 - step)};
	if (step < 12)
		return {4, idx(step - 8), 0};
	if (step < 16)
		return {idx(16 - step), 4, 0};
	if (step < 20)
		return {0, 4, idx(step - 16)};
	// Step 23 gives {0, 1, 4}; one step more would be the colour of step 0, which opens the next
	// block.
	return {0, idx(24 - step), 4};
}

TEST(VgaDefaultPalette, FollowsTheBlockRuleEverywhere)
{
	// One row per block of 24 entries. Rows come in threes with a shared peak (63, 28, 16), and
	// within each three the lowest level rises, which makes the hues paler.
	const uint8_t levels[9][5] = {
	    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
	    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
	    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
	};
	const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
	const auto &p = vgaDefaultPalette();
	for (int i = 0; i < 256; ++i) {
		Rgb6 want;
		if (i < 16) {
			want = egaColors()[i];
		} else if (i < 32) {
			want = {greys[i - 16], greys[i - 16], greys[i - 16]};
		} else if (i < 248) {
			// Entry 247 is 215 past the start: block 215 / 24 = 8, step 23, indices {0, 1, 4}, so
			// the colour is {11, 12, 16}.
			const int block = (i - 32) / 24;
			const Rgb6 at = hueIndices((i - 32) % 24);
			want = {levels[block][at.r], levels[block][at.g], levels[block][at.b]};
		} else {
			want = (i % 2 == 0) ? Rgb6{0, 0, 0} : Rgb6{63, 63, 63};
		}
		EXPECT_EQ(p[i], want) << "entry " << i;
	}
}

// These colours are written out as literals, so a mistake in the rule rebuilt above cannot hide
// here. The entries sit mainly at the edges of ranges and blocks.
TEST(VgaDefaultPalette, WorkedEntries)
{
	const struct {
		int entry;
		Rgb6 colour;
	} cases[] = {
	    {32, {0, 0, 63}},    {33, {16, 0, 63}},   {56, {31, 31, 63}}, {104, {0, 0, 28}},
	    {176, {0, 0, 16}},   {247, {11, 12, 16}}, {248, {0, 0, 0}},   {249, {63, 63, 63}},
	    {255, {63, 63, 63}}, {16, {0, 0, 0}},     {31, {63, 63, 63}}, {6, {42, 21, 0}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vgaDefaultPalette()[c.entry], c.colour) << "entry " << c.entry;
}

TEST(StartingPalette, ByColourCount)
{
	const Rgb6 black{0, 0, 0};
	const Rgb6 white{63, 63, 63};
	const auto two = startingPalette(2);
	EXPECT_EQ(two[0], black);
	EXPECT_EQ(two[1], white);
	const auto four = startingPalette(4);
	EXPECT_EQ(four[0], black);
	EXPECT_EQ(four[1], (Rgb6{21, 63, 63}));
	EXPECT_EQ(four[2], (Rgb6{63, 21, 63}));
	EXPECT_EQ(four[3], white);
	const auto sixteen = startingPalette(16);
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(sixteen[i], egaColors()[i]) << i;
	// A literal value, since the loop above only compares against egaColors().
	EXPECT_EQ(sixteen[9], (Rgb6{21, 21, 63}));
	EXPECT_EQ(startingPalette(256), vgaDefaultPalette());
	// Beyond the colour count everything is black.
	for (const int count : {2, 4, 16})
		for (int i = count; i < 256; ++i)
			ASSERT_EQ(startingPalette(count)[i], black) << count << " colours, entry " << i;
}

} // namespace
} // namespace placard
