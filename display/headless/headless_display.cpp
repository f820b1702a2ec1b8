// The headless display: plays the input script by the poll clock, saves a
// snapshot at each poll that has lines due and one at the end, and ends a
// run whose script has run out. It never blocks and never sleeps.
#include "display/headless/private/headless_display.h"

#include <cstdio>
#include <string>
#include <utility>

#include "display/display_factory.h"

namespace placard {

HeadlessDisplay::HeadlessDisplay(std::vector<ScriptEvent> script,
                                 std::optional<SnapshotWriter> snapshots)
    : script_(std::move(script)), lastDue_(script_.empty() ? 0 : script_.back().due),
      snapshots_(std::move(snapshots))
{
}

void HeadlessDisplay::start(const Screen &, InputSink &input)
{
	// Lines due at poll 0 act before the program starts, without a snapshot.
	carryOutDue(0, input);
}

void HeadlessDisplay::poll(const Screen &screen, InputSink &input, const PollInfo &info)
{
	if (sink_)
		sink_->frame(screen, {info.number, next_ == script_.size(), lastDue_});
	if (next_ < script_.size() && script_[next_].due <= info.number) {
		// One snapshot of the screen as it was, then the lines, so that this
		// poll already sees their input.
		snapshot(screen);
		carryOutDue(info.number, input);
		return;
	}
	if (next_ == script_.size() && info.number > lastDue_ + SCRIPT_END_POLLS) {
		std::fputs("input script ended while waiting for input\n", stderr);
		std::fflush(stderr);
		throw ProgramEnded{SCRIPT_ENDED_STATUS};
	}
}

void HeadlessDisplay::finish(const Screen &screen, int)
{
	if (finished_)
		return;
	finished_ = true;
	if (sink_)
		sink_->finish(screen);
	snapshot(screen);
}

void HeadlessDisplay::carryOutDue(uint64_t now, InputSink &input)
{
	while (next_ < script_.size() && script_[next_].due <= now) {
		// Advance first: an event may end the program (Ctrl-Break acted on
		// at once) and must not be carried out twice.
		const ScriptEvent &event = script_[next_++];
		applyScriptEvent(event, input);
	}
}

// A snapshot that cannot be saved ends the run with status 2: a harness
// must not take a run with missing snapshots for a good one.
void HeadlessDisplay::snapshot(const Screen &screen)
{
	if (!snapshots_ || snapshotFailed_)
		return;
	if (auto error = snapshots_->save(screen)) {
		const std::string line =
		    "placard: snapshot " + std::to_string(snapshots_->saved()) + ": " + *error + '\n';
		std::fputs(line.c_str(), stderr);
		std::fflush(stderr);
		snapshotFailed_ = true;
		throw ProgramEnded{SNAPSHOT_FAILED_STATUS};
	}
}

namespace {

std::unique_ptr<Display> makeWithScript(const Settings &settings, std::vector<ScriptEvent> script,
                                        std::string &error)
{
	std::optional<SnapshotWriter> snapshots;
	if (settings.snapshotDir) {
		snapshots.emplace(*settings.snapshotDir);
		if (auto message = snapshots->prepare()) {
			error = *message;
			return nullptr;
		}
	}
	return std::make_unique<HeadlessDisplay>(std::move(script), std::move(snapshots));
}

} // namespace

std::unique_ptr<Display> makeHeadlessDisplay(const Settings &settings, std::string &error)
{
	std::vector<ScriptEvent> script;
	if (settings.inputScript) {
		if (auto message = readInputScript(*settings.inputScript, script)) {
			error = *message;
			return nullptr;
		}
	}
	return makeWithScript(settings, std::move(script), error);
}

std::unique_ptr<Display> makeHeadlessDisplay(const Settings &settings, std::string_view scriptText,
                                             std::string &error)
{
	std::vector<ScriptEvent> script;
	if (auto problem = parseInputScript(scriptText, script)) {
		error = "input script line " + std::to_string(problem->line) + ": " + problem->message;
		return nullptr;
	}
	return makeWithScript(settings, std::move(script), error);
}

std::unique_ptr<Display> makeRecordingDisplay(const Settings &settings,
                                              std::optional<std::string_view> scriptText,
                                              FrameSink &sink, std::string &error)
{
	Settings quiet = settings;
	quiet.snapshotDir.reset();
	std::unique_ptr<Display> display = scriptText ? makeHeadlessDisplay(quiet, *scriptText, error)
	                                              : makeHeadlessDisplay(quiet, error);
	if (display)
		static_cast<HeadlessDisplay &>(*display).setFrameSink(&sink);
	return display;
}

} // namespace placard
