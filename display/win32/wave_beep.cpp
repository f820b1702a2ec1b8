// The PC speaker's beep on Windows: the square wave of beepSamples, queued
// on the wave-out device, which plays it while the program goes on.
#include "display/win32/private/wave_beep.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <list>
#include <vector>

#include "display/beep_sound.h"

namespace placard {

namespace {

// Plays beeps without blocking: the first request opens the device and makes the samples, and each
// beep then queues a header pointing at that one buffer. Played headers are freed at the next beep
// or by tidy(), which also closes the idle device; a later beep opens it again.
constexpr DWORD SAMPLE_RATE = 48000;

const auto BEEP_DURATION = std::chrono::duration_cast<WaveBeep::Clock::duration>(
    std::chrono::duration<double>(static_cast<double>(BEEP_DURATION_NUM) / BEEP_DURATION_DEN));

} // namespace

struct WaveBeep::Device {
	HWAVEOUT out = nullptr;
	// Shared by every queued header, so it must not be resized or freed while one is playing.
	std::vector<int16_t> samples;
	// One header for each queued beep; a list, so that headers do not move
	// while the device holds them.
	std::list<WAVEHDR> queued;

	~Device()
	{
		// Reset stops playback and marks all headers done; without it, unpreparing and closing
		// would fail as still playing.
		waveOutReset(out);
		for (WAVEHDR &header : queued)
			waveOutUnprepareHeader(out, &header, sizeof header);
		waveOutClose(out);
	}

	void freePlayed()
	{
		for (auto it = queued.begin(); it != queued.end();) {
			if ((it->dwFlags & WHDR_DONE) == 0) {
				++it;
				continue;
			}
			waveOutUnprepareHeader(out, &*it, sizeof *it);
			it = queued.erase(it);
		}
	}
};

WaveBeep::WaveBeep() = default;
WaveBeep::~WaveBeep() = default;

bool WaveBeep::available()
{
	if (device_)
		return true;
	// One failed open is final for this object; closing in tidy() leaves this flag unset.
	if (failed_)
		return false;
	WAVEFORMATEX format{};
	format.wFormatTag = WAVE_FORMAT_PCM;
	format.nChannels = 1;
	format.nSamplesPerSec = SAMPLE_RATE;
	format.wBitsPerSample = 16;
	format.nBlockAlign = 2;
	format.nAvgBytesPerSec = SAMPLE_RATE * 2;
	HWAVEOUT out = nullptr;
	if (waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
		failed_ = true;
		return false;
	}
	device_ = std::make_unique<Device>();
	device_->out = out;
	device_->samples = beepSamples(static_cast<int>(SAMPLE_RATE));
	return true;
}

bool WaveBeep::beep()
{
	if (!available())
		return false;
	device_->freePlayed();
	WAVEHDR &header = device_->queued.emplace_back();
	header.lpData = reinterpret_cast<LPSTR>(device_->samples.data());
	header.dwBufferLength = static_cast<DWORD>(device_->samples.size() * sizeof(int16_t));
	if (waveOutPrepareHeader(device_->out, &header, sizeof header) != MMSYSERR_NOERROR) {
		device_->queued.pop_back();
		return false;
	}
	if (waveOutWrite(device_->out, &header, sizeof header) != MMSYSERR_NOERROR) {
		waveOutUnprepareHeader(device_->out, &header, sizeof header);
		device_->queued.pop_back();
		return false;
	}
	// A beep starts when the previous ones end, or now if none sounds: two requested together at
	// time 0 end at twice BEEP_DURATION.
	busyUntil_ = std::max(busyUntil_, Clock::now()) + BEEP_DURATION;
	return true;
}

void WaveBeep::tidy(Clock::time_point now)
{
	if (!device_)
		return;
	device_->freePlayed();
	// The empty queue matters as well as the clock, since destroying the device would cut off a
	// beep still playing.
	if (device_->queued.empty() && now >= busyUntil_ + LINGER)
		device_.reset();
}

bool WaveBeep::open() const
{
	return device_ != nullptr;
}

WaveBeep::Clock::time_point WaveBeep::busyUntil() const
{
	return busyUntil_;
}

} // namespace placard
