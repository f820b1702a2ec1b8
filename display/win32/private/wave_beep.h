// The PC speaker's beep on Windows, played through the wave-out device.
#pragma once

#include <chrono>
#include <memory>

namespace placard {

class WaveBeep {
public:
	using Clock = std::chrono::steady_clock;

	WaveBeep();
	~WaveBeep();
	WaveBeep(const WaveBeep &) = delete;
	WaveBeep &operator=(const WaveBeep &) = delete;

	// Queues one beep behind those still sounding; false without a sound
	// device.
	bool beep();
	// Whether a device can play: tried once, then remembered.
	bool available();
	// Frees the beeps that have played, and closes the device once the last
	// one has been quiet for a while: an open device keeps Windows' mixer
	// busy.
	void tidy(Clock::time_point now);
	// Whether the device is open; until when its queued beeps sound.
	bool open() const;
	Clock::time_point busyUntil() const;
	// The time after busyUntil() at which tidy() closes the device.
	static constexpr auto LINGER = std::chrono::milliseconds(300);

private:
	struct Device;
	std::unique_ptr<Device> device_;
	bool failed_ = false;
	Clock::time_point busyUntil_{};
};

} // namespace placard
