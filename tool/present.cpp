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

// Runs a package file's presentation in this process and returns the machine's status. The file is
// loaded first, then settings are read from the environment and overridden by the options, and the
// display is made from the result. A Machine over that display and the file's bytes then runs the
// presentation from the package's offset. Option texts must match exactly, in lower case, or a
// UsageError is thrown.
Adapter parseAdapter(const std::string &text)
{
	if (text == "cga")
		return Adapter::Cga;
	if (text == "ega")
		return Adapter::Ega;
	if (text == "vga")
		return Adapter::Vga;
	if (text == "svga")
		return Adapter::Svga;
	throw UsageError("--adapter " + text + ": give cga, ega, vga or svga");
}

DisplayKind parseDisplay(const std::string &text)
{
	if (text == "auto")
		return DisplayKind::Auto;
	if (text == "sdl")
		return DisplayKind::Sdl;
	if (text == "terminal")
		return DisplayKind::Terminal;
	if (text == "headless")
		return DisplayKind::Headless;
	throw UsageError("--display " + text + ": give auto, sdl, terminal or headless");
}

} // namespace

int runPresent(const PresentOptions &o)
{
	const LoadedPackage file = loadPackageFile(o.file, o.offset);

	Settings settings;
	if (auto error = readSettingsFromEnvironment(settings))
		throw UsageError(*error);
	if (o.adapter)
		settings.adapter = parseAdapter(*o.adapter);
	if (o.noMouse)
		settings.mouse = false;
	// Headless wins over a named display, which is then not even parsed; the options' input script
	// and snapshot folder are taken only here.
	if (o.headless) {
		settings.display = DisplayKind::Headless;
		settings.inputScript = o.input;
		settings.snapshotDir = o.snapshots;
	} else if (o.display) {
		settings.display = parseDisplay(*o.display);
	}

	std::string error;
	const std::string title = std::filesystem::path(o.file).filename().string();
	// Declared before the machine, which is given a reference to it, so it is destroyed after it.
	std::unique_ptr<Display> display = makeDisplay(settings, title, error);
	if (!display)
		throw UsageError(error);

	ProgramImage image;
	std::error_code ec;
	image.path = std::filesystem::absolute(o.file, ec).string();
	// A vector of its own under shared ownership, apart from the loaded file's bytes.
	image.bytes = std::make_shared<const std::vector<uint8_t>>(file.bytes);
	Machine machine(settings, *display, image);
	const uint32_t offset = file.offset;
	return machine.run([offset](GraphicsKit &kit, TextConsole &console) {
		Presentation presentation(kit, console, offset);
		runPresentation(presentation);
	});
}

} // namespace placard
