// The mouse-button latch of the window and web displays: a quick click
// reaches the program as a press that lasts until its next mouseState.
#include "display/button_latch.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fakes.h"

namespace placard {
namespace {

using test::RecordingSink;

TEST(ButtonLatch, AQuickClickIsReleasedOnlyClickPollsAfterItsPress)
{
	RecordingSink sink;
	ButtonLatch latch;
	EXPECT_FALSE(latch.beginPoll(5, sink));
	EXPECT_TRUE(latch.change(0, true, sink));
	EXPECT_FALSE(latch.change(0, false, sink)); // held back
	EXPECT_TRUE(latch.releaseHeld());
	EXPECT_EQ(sink.log, "down 1;");
	// Not at the next poll, which may be the keyboard's...
	EXPECT_FALSE(latch.beginPoll(5 + ButtonLatch::CLICK_POLLS - 1, sink));
	EXPECT_EQ(sink.log, "down 1;");
	// ...but at the one after it.
	EXPECT_TRUE(latch.beginPoll(5 + ButtonLatch::CLICK_POLLS, sink));
	EXPECT_EQ(sink.log, "down 1;up 1;");
	EXPECT_FALSE(latch.releaseHeld());
	EXPECT_FALSE(latch.beginPoll(10, sink));
	EXPECT_EQ(sink.log, "down 1;up 1;");
}

TEST(ButtonLatch, PressesAndReleasesByTheirPolls)
{
	struct Case {
		const char *what;
		// The right button at polls: N down, -N up.
		std::vector<int> steps;
		const char *log;
	};
	const Case cases[] = {
	    {"a held button is released at once", {1, -3}, "down 2;up 2;"},
	    {"a press while down is no second press", {1, 2, -4}, "down 2;up 2;"},
	    {"a release of a button never pressed is dropped", {-1, -2}, ""},
	    {"a press again before the held release keeps it down", {1, -1, 1}, "down 2;"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RecordingSink sink;
		ButtonLatch latch;
		for (const int step : c.steps) {
			latch.beginPoll(static_cast<uint64_t>(step < 0 ? -step : step), sink);
			latch.change(1, step > 0, sink);
		}
		for (uint64_t poll = 10; poll < 10 + ButtonLatch::CLICK_POLLS; ++poll)
			latch.beginPoll(poll, sink); // a release still held back is due by now
		EXPECT_EQ(sink.log, c.log);
	}
}

TEST(ButtonLatch, ReleaseAllLiftsWhatIsDownAndForgetsHeldReleases)
{
	RecordingSink sink;
	ButtonLatch latch;
	latch.beginPoll(1, sink);
	latch.change(0, true, sink);
	latch.change(0, false, sink); // held
	latch.change(2, true, sink);
	EXPECT_FALSE(latch.change(3, true, sink)); // no such button
	latch.releaseAll(sink);
	EXPECT_EQ(sink.log, "down 1;down 4;up 1;up 4;");
	EXPECT_FALSE(latch.releaseHeld());
	EXPECT_FALSE(latch.beginPoll(9, sink));
	EXPECT_EQ(sink.log, "down 1;down 4;up 1;up 4;");
}

} // namespace
} // namespace placard
