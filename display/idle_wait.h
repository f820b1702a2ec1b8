// When a display that shows the screen to a person may sleep on its events
// while the program waits, and for how long at most.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "display/display.h"
#include "display/display_clock.h"

namespace placard {

// Polls in a row that found nothing before a poll sleeps: a viewer's wait
// makes two polls per round (key and mouse), so one whole round.
constexpr uint64_t IDLE_POLLS_BEFORE_WAIT = 2;
// Longest sleep of an idle poll; events and blink edges end it sooner.
constexpr auto MAX_IDLE_WAIT = std::chrono::milliseconds(1000);

// Whether the poll `info`, which `delivered` input or not, may sleep: the
// program plainly waits and a whole round of polls found nothing.
constexpr bool pollMaySleep(const PollInfo &info, bool delivered)
{
	return !delivered && info.waiting && info.idlePolls >= IDLE_POLLS_BEFORE_WAIT;
}

// Milliseconds to wait for `until`, rounded up so that a wait never ends
// early and then spins on a zero timeout; at most a minute.
inline int millisecondsUntil(DisplayClock::time_point until)
{
	const auto left = until - DisplayClock::now();
	if (left <= DisplayClock::duration::zero())
		return 0;
	const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
	return static_cast<int>(std::min<long long>(ms, 60'000));
}

} // namespace placard
