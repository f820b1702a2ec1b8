// The VGA blink clock that the window displays share.
#include "display/blink.h"

#include <gtest/gtest.h>

#include <initializer_list>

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

TEST(Blink, AClockWokenAtItsNextEdgeSeesTheOtherPhase)
{
	using std::chrono::microseconds;
	const BlinkClock::Clock::time_point started{};
	const BlinkClock clock(started);
	for (const int64_t us :
	     std::initializer_list<int64_t>{0, 1, 228571, 228572, 300000, 3'599'999'999}) {
		SCOPED_TRACE(us);
		const auto t = started + microseconds(us);
		const auto edge = clock.nextEdge(t);
		EXPECT_GT(edge, t);
		EXPECT_NE(clock.onAt(edge), clock.onAt(t));
		EXPECT_EQ(clock.onAt(edge - microseconds(1)), clock.onAt(t));
	}
}

TEST(Blink, AClockLooksAtTheScreenAgainWhenItChangesOrTheModeDoes)
{
	Screen screen;
	screen.cursorStart = 0x20; // hidden: nothing blinks
	BlinkClock clock;
	EXPECT_FALSE(clock.screenBlinks(screen));
	screen.cell(1, 1).attr = 0x87;
	++screen.changes;
	EXPECT_TRUE(clock.screenBlinks(screen));
	screen.cell(1, 1).attr = 0x07;
	clock.forgetScreen();
	EXPECT_FALSE(clock.screenBlinks(screen));
	screen.cell(1, 1).attr = 0x87;
	screen.kind = ScreenKind::Graphics; // never blinks, whatever was seen
	EXPECT_FALSE(clock.screenBlinks(screen));
}

} // namespace
} // namespace placard
