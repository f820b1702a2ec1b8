// The displays' clock: steady, for blink phases, frame pacing and waits.
// In the browser it is the page's own monotonic clock, read directly: the
// C++ library's steady clock there can fail with an exception whose message
// is formatted, and that would carry the whole of printf into the page.
#pragma once

#include <chrono>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

namespace placard {

#if defined(__EMSCRIPTEN__)
struct DisplayClock {
	using duration = std::chrono::nanoseconds;
	using rep = duration::rep;
	using period = duration::period;
	using time_point = std::chrono::time_point<DisplayClock>;
	static constexpr bool is_steady = true;

	static time_point now() noexcept
	{
		// Milliseconds, as a double with microsecond precision or better.
		return time_point(duration(static_cast<rep>(emscripten_get_now() * 1e6)));
	}
};
#else
using DisplayClock = std::chrono::steady_clock;
#endif

} // namespace placard
