// The VGA blink clock that the window displays share.
#include "platform/blink.h"

#include <gtest/gtest.h>

namespace placard {
namespace {

TEST(Blink, PhasesOfSixteenFramesAtSeventyASecond)
{
	// 16 / 70 s is 228571.43 microseconds: each edge is the microsecond
	// after it.
	EXPECT_TRUE(blinkOnAfter(0));
	EXPECT_TRUE(blinkOnAfter(228571));
	EXPECT_FALSE(blinkOnAfter(228572));
	EXPECT_FALSE(blinkOnAfter(457142));
	EXPECT_TRUE(blinkOnAfter(457143));
	EXPECT_EQ(nextBlinkEdgeUs(0), 228572);
	EXPECT_EQ(nextBlinkEdgeUs(228571), 228572);
	EXPECT_EQ(nextBlinkEdgeUs(228572), 457143);
	// An hour on, the clock has not drifted: 15750 phases.
	EXPECT_EQ(blinkPhase(3'600'000'000), 15750);
	EXPECT_EQ(nextBlinkEdgeUs(3'600'000'000 - 1), 3'600'000'000);
}

TEST(Blink, TheCursorAndBlinkingCellsBlinkOnlyInTextMode)
{
	Screen screen; // text mode, cursor shown
	EXPECT_TRUE(screenHasBlink(screen));
	EXPECT_FALSE(anyCellBlinks(screen));
	screen.cursorStart = 0x20; // hidden
	EXPECT_FALSE(screenHasBlink(screen));
	screen.cell(40, 12).attr = 0x87;
	EXPECT_TRUE(anyCellBlinks(screen));
	EXPECT_TRUE(screenHasBlink(screen));
	screen.kind = ScreenKind::Graphics;
	EXPECT_FALSE(screenHasBlink(screen));
	EXPECT_FALSE(anyCellBlinks(screen));
}

} // namespace
} // namespace placard
