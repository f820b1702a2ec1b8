// Presenting in process: the same machine, display and presentation that
// the player runs, with the file's bytes as the program's own file.
#include "tool/present.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "driver/driver.h"
#include "package/presentation.h"
#include "platform/display_factory.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "tool/inspect.h"
#include "tool/tool_error.h"

namespace placard {

namespace {

Adapter adapterOption(const std::string &text)
{
	if (const auto adapter = parseAdapter(text))
		return *adapter;
	throw UsageError("--adapter " + text + ": give " + adapterNames());
}

DisplayKind displayOption(const std::string &text)
{
	if (const auto kind = parseDisplayKind(text))
		return *kind;
	throw UsageError("--display " + text + ": give " + displayKindNames());
}

} // namespace

int runPresent(const PresentOptions &o)
{
	const LoadedPackage file = loadPackageFile(o.file, o.offset);

	Settings settings;
	if (auto error = readSettingsFromEnvironment(settings))
		throw UsageError(*error);
	if (o.adapter)
		settings.adapter = adapterOption(*o.adapter);
	if (o.noMouse)
		settings.mouse = false;
	if (o.headless) {
		settings.display = DisplayKind::Headless;
		settings.inputScript = o.input;
		settings.snapshotDir = o.snapshots;
	} else if (o.display) {
		settings.display = displayOption(*o.display);
	}

	std::string error;
	const std::string title = std::filesystem::path(o.file).filename().string();
	std::unique_ptr<Display> display = makeDisplay(settings, title, error);
	if (!display)
		throw UsageError(error);

	ProgramImage image;
	std::error_code ec;
	image.path = std::filesystem::absolute(o.file, ec).string();
	image.bytes =
	    std::make_shared<const std::vector<uint8_t>>(file.bytes.begin(), file.bytes.end());
	Machine machine(settings, *display, image);
	const uint32_t offset = file.offset;
	return machine.run([offset](GraphicsKit &kit, TextConsole &console) {
		Presentation presentation(kit, console, offset);
		runPresentation(presentation);
	});
}

} // namespace placard
