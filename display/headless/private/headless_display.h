// The headless display: no person watches. It plays an input script by the
// poll clock and saves snapshots of the screen for exact tests.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/display.h"
#include "display/headless/frame_sink.h"
#include "display/headless/private/input_script.h"
#include "display/headless/private/snapshot_writer.h"
#include "pc/settings.h"

namespace placard {

// When the script has no line left, the run ends this many polls after the
// poll at which its last line was due (after the start for an empty script).
constexpr uint64_t SCRIPT_END_POLLS = 10'000;

constexpr int SCRIPT_ENDED_STATUS = 3;
// A snapshot could not be saved.
constexpr int SNAPSHOT_FAILED_STATUS = 2;

class HeadlessDisplay final : public Display {
public:
	// `snapshots` is already prepared; without it no snapshots are saved.
	HeadlessDisplay(std::vector<ScriptEvent> script, std::optional<SnapshotWriter> snapshots);

	void start(const Screen &screen, InputSink &input) override;
	void poll(const Screen &screen, InputSink &input, const PollInfo &info) override;
	void finish(const Screen &screen, int exitCode) override;
	const char *name() const override { return displayKindName(DisplayKind::Headless); }

	// The sink sees every poll and the end; null for none. Not owned.
	void setFrameSink(FrameSink *sink) { sink_ = sink; }

private:
	// Carries out every line due by poll `now`, in order.
	void carryOutDue(uint64_t now, InputSink &input);
	void snapshot(const Screen &screen);

	std::vector<ScriptEvent> script_;
	size_t next_ = 0;      // first line not yet carried out
	uint64_t lastDue_ = 0; // poll at which the last line is due; 0 for none
	std::optional<SnapshotWriter> snapshots_;
	bool finished_ = false;
	bool snapshotFailed_ = false; // the run ends; no more are tried
	FrameSink *sink_ = nullptr;
};

} // namespace placard
