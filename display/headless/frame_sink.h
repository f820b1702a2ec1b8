// What a recording takes from a headless run (makeRecordingDisplay in
// display/display_factory.h).
#pragma once

#include <cstdint>

#include "pc/screen.h"

namespace placard {

// One poll of a headless run as a recording sees it.
struct FramePoll {
	uint64_t number = 0;     // polls are numbered from 1: the run's clock
	bool scriptOver = false; // every line of the input script has been carried out
	uint64_t lastDue = 0;    // the poll at which the script's last line was due; 0 for none
};

// What a recording takes from a headless run: the screen as it stands at the
// start of every poll (as a snapshot there shows it, before the script's
// lines due then are carried out), and the last screen. frame() may end the
// run by throwing ProgramEnded.
class FrameSink {
public:
	virtual ~FrameSink() = default;
	virtual void frame(const Screen &screen, const FramePoll &poll) = 0;
	virtual void finish(const Screen &screen) = 0;
};

} // namespace placard
