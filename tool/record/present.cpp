// Presenting in process: the same machine, display and presentation that
// the player runs, with the file's bytes as the program's own file.
#include "tool/record/present.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "display/display_factory.h"
#include "display/screen_image.h"
#include "driver/driver.h"
#include "package/presentation.h"
#include "pc/machine.h"
#include "pc/settings.h"
#include "tool/common/files.h"
#include "tool/common/kit_modes.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/png_io.h"
#include "tool/package/package_file.h"

namespace placard {

namespace {

Adapter adapterOption(const std::string &text)
{
	if (const auto adapter = parseAdapter(text))
		return *adapter;
	throw UsageError("--adapter " + shown(text) + ": give " + adapterNames());
}

DisplayKind displayOption(const std::string &text)
{
	if (const auto kind = parseDisplayKind(text))
		return *kind;
	throw UsageError("--display " + shown(text) + ": give " + displayKindNames());
}

// Polls between the keys of a preview, and before its picture is taken: by
// then the presentation has long been waiting (each pass of a wait polls
// the keyboard and the mouse once each).
constexpr uint64_t SETTLE_POLLS = 50;

// Ends the presentation at a given poll, with status 0, leaving the screen
// as it stands; everything else goes to the display it wraps.
class StopAtPoll final : public Display {
public:
	StopAtPoll(std::unique_ptr<Display> inner, uint64_t stopAt)
	    : inner_(std::move(inner)), stopAt_(stopAt)
	{
	}
	void start(const Screen &screen, InputSink &input) override { inner_->start(screen, input); }
	void poll(const Screen &screen, InputSink &input, const PollInfo &info) override
	{
		if (info.number >= stopAt_)
			throw ProgramEnded{0};
		inner_->poll(screen, input, info);
	}
	void beep() override { inner_->beep(); }
	void modeChanged(const Screen &screen) override { inner_->modeChanged(screen); }
	void finish(const Screen &screen, int exitCode) override { inner_->finish(screen, exitCode); }
	const char *name() const override { return inner_->name(); }

private:
	std::unique_ptr<Display> inner_;
	uint64_t stopAt_ = 0;
};

} // namespace

Settings presentSettings(std::optional<std::string> adapter, bool noMouse)
{
	Settings settings;
	if (auto error = readSettingsFromEnvironment(settings))
		throw UsageError(*error);
	if (adapter)
		settings.adapter = adapterOption(*adapter);
	if (noMouse)
		settings.mouse = false;
	return settings;
}

int presentPackage(const LoadedPackage &file, const Settings &settings, Display &display,
                   const std::string &path, Screen *last)
{
	ProgramImage image;
	std::error_code ec;
	image.path = std::filesystem::absolute(path, ec).string();
	image.bytes =
	    std::make_shared<const std::vector<uint8_t>>(file.bytes.begin(), file.bytes.end());
	Machine machine(settings, display, image);
	const uint32_t offset = file.offset;
	const int status = machine.run([offset](GraphicsKit &kit, TextConsole &console) {
		Presentation presentation(kit, console, offset);
		runPresentation(presentation);
	});
	if (last)
		*last = machine.screen();
	return status;
}

namespace {

// The rows of a text screen that hold something, without trailing blanks.
std::string screenText(const Screen &screen)
{
	std::vector<std::string> rows;
	for (int row = 1; row <= TEXT_ROWS; ++row) {
		std::string line;
		for (int col = 1; col <= TEXT_COLUMNS; ++col)
			line.push_back(static_cast<char>(screen.cell(col, row).ch));
		line.erase(line.find_last_not_of(' ') + 1);
		rows.push_back(line);
	}
	while (!rows.empty() && rows.back().empty())
		rows.pop_back();
	std::string out;
	for (const std::string &r : rows)
		if (!r.empty())
			out += r + "\n";
	return out;
}

} // namespace

void printUnsupported(const LoadedPackage &file, const Settings &settings, const Screen &screen)
{
	std::string text = screenText(screen);
	std::fputs(text.c_str(), stdout);
	const PackageInfo info = inspectPackage(file);
	if (info.size == 0)
		std::fprintf(stderr, "placard: %s: the Package is empty: no video mode\n",
		             file.path.c_str());
	else if (!info.kitMode)
		std::fprintf(stderr, "placard: %s: mode %d is not one of the kit's modes\n",
		             file.path.c_str(), info.modeCode);
	else
		std::fprintf(stderr,
		             "placard: %s: mode %d needs the %s adapter or better; this one is %s\n",
		             file.path.c_str(), info.modeCode, adapterNeeded(info.modeCode),
		             adapterName(settings.adapter));
}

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
	const LoadedPackage file = loadPackageFile(o.file, o.offset);

	std::string error;
	const std::string title = std::filesystem::path(o.file).filename().string();
	std::unique_ptr<Display> display = makeDisplay(settings, title, error);
	if (!display)
		throw UsageError(error);
	// Without a script, render shows the presentation up to its first wait
	// for input: the screen a person would see first.
	if (o.headless && !o.input)
		display = std::make_unique<StopAtPoll>(std::move(display), SETTLE_POLLS);
	Screen last;
	const int status = presentPackage(file, settings, *display, o.file, &last);
	if (o.headless && status == 1 && last.kind == ScreenKind::Text)
		printUnsupported(file, settings, last);
	return status;
}

int runPreview(const PreviewOptions &o)
{
	Settings settings = presentSettings(o.adapter, o.noMouse);
	settings.display = DisplayKind::Headless;
	settings.inputScript.reset();
	settings.snapshotDir.reset();

	// Each key SETTLE_POLLS after the one before it, and the picture taken
	// SETTLE_POLLS after the last.
	std::string script;
	uint64_t keys = 0;
	if (o.keys) {
		std::string list = *o.keys;
		for (char &c : list)
			if (c == ',')
				c = ' ';
		std::istringstream words(list);
		for (std::string key; words >> key; ++keys)
			script += "key " + key + "\n";
	}
	std::string error;
	std::unique_ptr<Display> headless = makeHeadlessDisplay(settings, script, error);
	if (!headless)
		throw UsageError("--keys " + shown(o.keys.value_or("")) + ": " + error);
	const LoadedPackage file = loadPackageFile(o.file, o.offset);
	checkOutput(o.output, o.force, {o.file});
	StopAtPoll display(std::move(headless), SETTLE_POLLS * (keys + 1));
	Screen screen;
	const int status = presentPackage(file, settings, display, o.file, &screen);
	if (status == 1 && screen.kind == ScreenKind::Text)
		printUnsupported(file, settings, screen);

	// Graphics modes pixel for pixel with the palette they show; text mode
	// from its 8 x 16 glyphs, with its 16 colours.
	IndexedImage png;
	if (screen.kind == ScreenKind::Graphics) {
		png.width = screen.width;
		png.height = screen.height;
		png.pixels = screen.pixels;
		for (int i = 0; i < 256; ++i) {
			const Rgb6 c = i < screen.colorCount ? screen.palette[i] : Rgb6{};
			png.palette.push_back({widenLevel(c.r), widenLevel(c.g), widenLevel(c.b)});
		}
	} else {
		ScreenImage shot;
		renderScreen(screen, shot);
		png.width = shot.width;
		png.height = shot.height;
		png.pixels.resize(shot.pixels.size());
		std::vector<uint32_t> colours;
		for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
			const uint32_t c = shot.pixels[i] & 0xFFFFFFu;
			auto at = std::find(colours.begin(), colours.end(), c);
			if (at == colours.end()) {
				colours.push_back(c);
				at = colours.end() - 1;
			}
			png.pixels[i] = static_cast<uint8_t>(at - colours.begin());
		}
		for (uint32_t c : colours)
			png.palette.push_back({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
			                       static_cast<uint8_t>(c)});
	}
	writeFileAtomically(o.output, encodeIndexedPng(png), false, o.force, {o.file});
	std::printf("%s: %d x %d, the screen %s\n", o.output.c_str(), png.width, png.height,
	            keys ? "after the keys" : "as the presentation first waits for input");
	return status;
}

} // namespace placard
