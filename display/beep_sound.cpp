// The PC speaker's beep for BEL as audio samples.
#include "display/beep_sound.h"

#include <cstddef>

namespace placard {

std::vector<int16_t> beepSamples(int sampleRate, int16_t amplitude)
{
	std::vector<int16_t> samples;
	if (sampleRate < 1)
		return samples;
	const uint64_t rate = static_cast<uint64_t>(sampleRate);
	const uint64_t count = (rate * BEEP_DURATION_NUM + BEEP_DURATION_DEN / 2) / BEEP_DURATION_DEN;
	samples.resize(static_cast<std::size_t>(count));
	// Half periods of the timer's output since the start: sample i lies in
	// half period i * 2 * PIT_CLOCK_HZ / (BEEP_DIVISOR * rate), counted
	// exactly so the pitch does not drift over the beep.
	const uint64_t perSample = 2ULL * PIT_CLOCK_HZ;
	const uint64_t perHalfPeriod = static_cast<uint64_t>(BEEP_DIVISOR) * rate;
	const auto low = static_cast<int16_t>(-amplitude);
	for (uint64_t i = 0; i < count; ++i)
		samples[static_cast<std::size_t>(i)] =
		    ((i * perSample / perHalfPeriod) % 2 == 0) ? amplitude : low;
	return samples;
}

} // namespace placard
