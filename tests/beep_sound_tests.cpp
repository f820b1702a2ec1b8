// The beep's samples: the PC speaker's square wave for BEL.
#include <gtest/gtest.h>

#include <cmath>

#include "display/beep_sound.h"

namespace placard {
namespace {

TEST(SdlBeep, SquareWaveOfAbout896HzForHalfASecond)
{
	for (const int rate : {8000, 22050, 44100, 48000}) {
		const std::vector<int16_t> samples = beepSamples(rate, 1000);
		SCOPED_TRACE(rate);
		// 31/64 of a second.
		EXPECT_EQ(samples.size(), static_cast<size_t>(std::lround(rate * 31.0 / 64.0)));
		ASSERT_FALSE(samples.empty());
		EXPECT_EQ(samples.front(), 1000);

		int changes = 0;
		long long sum = 0;
		for (size_t i = 0; i < samples.size(); ++i) {
			ASSERT_TRUE(samples[i] == 1000 || samples[i] == -1000) << i;
			sum += samples[i];
			if (i > 0 && samples[i] != samples[i - 1])
				++changes;
		}
		// 1193182 / 1331 = 896.5 Hz: two changes a period, and as much high as
		// low.
		const double seconds = static_cast<double>(samples.size()) / rate;
		const double frequency = changes / 2.0 / seconds;
		EXPECT_NEAR(frequency, 896.5, 3.0);
		EXPECT_LE(std::abs(sum), 1000LL * rate / 896 + 1000);

		// No half period strays from the ideal length by more than a sample.
		const double halfPeriod = rate / (2.0 * 1193182.0 / 1331.0);
		size_t runStart = 0;
		for (size_t i = 1; i < samples.size(); ++i) {
			if (samples[i] == samples[i - 1])
				continue;
			EXPECT_NEAR(static_cast<double>(i - runStart), halfPeriod, 1.0) << "at " << i;
			runStart = i;
		}
	}
}

TEST(SdlBeep, NoSamplesWithoutARate)
{
	EXPECT_TRUE(beepSamples(0).empty());
	EXPECT_TRUE(beepSamples(-44100).empty());
	const std::vector<int16_t> samples = beepSamples(44100);
	ASSERT_FALSE(samples.empty());
	EXPECT_EQ(samples.front(), BEEP_AMPLITUDE);
}

} // namespace
} // namespace placard
