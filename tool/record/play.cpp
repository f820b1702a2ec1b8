// `placard play` and `placard render`: the presentation on a display of
// this process, or on the headless display with an input script and
// snapshots.
#include "tool/record/present.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "display/display_factory.h"
#include "pc/settings.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/package/package_file.h"

namespace placard {

namespace {

DisplayKind displayOption(const std::string &text)
{
	if (const auto kind = parseDisplayKind(text))
		return *kind;
	throw UsageError("--display " + shown(text) + ": give " + displayKindNames());
}

} // namespace

int runPresent(const PresentOptions &o)
{
	Settings settings = presentSettings(o.adapter, o.noMouse);
	if (o.headless) {
		settings.display = DisplayKind::Headless;
		settings.inputScript = o.input;
		settings.snapshotDir = o.snapshots;
	} else if (o.display) {
		settings.display = displayOption(*o.display);
	}
	const LoadedPackage file = o.open(o.file, o.offset).file;

	std::string error;
	const std::string title = std::filesystem::path(o.file).filename().string();
	std::unique_ptr<Display> display = makeDisplay(settings, title, error);
	if (!display)
		throw UsageError(error);
	// Without a script, render shows the presentation up to its first wait
	// for input: the screen a person would see first.
	if (o.headless && !o.input)
		display = stopAtPoll(std::move(display), SETTLE_POLLS);
	Screen last;
	const int status = presentPackage(file, settings, *display, o.file, &last);
	if (o.headless && status == 1 && last.kind == ScreenKind::Text)
		printUnsupported(file, settings, last);
	return status;
}

} // namespace placard
