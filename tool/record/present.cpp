// Presenting in process: the same machine, display and presentation that
// the player runs, with the file's bytes as the program's own file.
#include "tool/record/present.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "display/display.h"
#include "driver/driver.h"
#include "package/presentation.h"
#include "pc/machine.h"
#include "pc/settings.h"
#include "tool/common/kit_modes.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/package/package_file.h"

namespace placard {

namespace {

Adapter adapterOption(const std::string &text)
{
	if (const auto adapter = parseAdapter(text))
		return *adapter;
	throw UsageError("--adapter " + shown(text) + ": give " + adapterNames());
}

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

std::unique_ptr<Display> stopAtPoll(std::unique_ptr<Display> inner, uint64_t poll)
{
	return std::make_unique<StopAtPoll>(std::move(inner), poll);
}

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
	// The file as mapped, never copied: the presentation touches only the
	// Package, however many bytes lie behind it.
	image.view = file.bytes;
	image.owner = file.file;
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
		std::fprintf(stderr, "placard: %s: mode %d is not a video mode\n", file.path.c_str(),
		             info.modeCode);
	else
		std::fprintf(stderr,
		             "placard: %s: mode %d needs the %s adapter or better; this one is %s\n",
		             file.path.c_str(), info.modeCode, adapterNeeded(info.modeCode),
		             adapterName(settings.adapter));
}

} // namespace placard
