// The PC speaker's beep for BEL as audio samples.
#pragma once

#include <cstdint>
#include <vector>

namespace placard {

// The BIOS sounds BEL with timer divisor 1331 (about 896 Hz) for 31/64 of a
// second.
constexpr uint32_t PIT_CLOCK_HZ = 1193182;
constexpr uint32_t BEEP_DIVISOR = 1331;
constexpr uint32_t BEEP_DURATION_NUM = 31; // seconds, as a fraction
constexpr uint32_t BEEP_DURATION_DEN = 64;
constexpr int16_t BEEP_AMPLITUDE = 6000;

// One beep: mono signed 16-bit samples at sampleRate, a square wave of
// +amplitude and -amplitude starting high. Empty for a rate below 1.
std::vector<int16_t> beepSamples(int sampleRate, int16_t amplitude = BEEP_AMPLITUDE);

} // namespace placard
