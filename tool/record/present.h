// `placard play`, `render` and `preview`: presenting an announcement or a
// bare Package in this process, on the display back ends or the headless
// one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace placard {

class Display;
struct LoadedPackage;
struct Screen;
struct Settings;

// Polls between the keys of a preview, and before a picture is taken: by
// then the presentation has long been waiting (each pass of a wait polls
// the keyboard and the mouse once each).
constexpr uint64_t SETTLE_POLLS = 50;

// `inner`, with the presentation ended at poll `poll` (status 0), the
// screen left as it stands.
std::unique_ptr<Display> stopAtPoll(std::unique_ptr<Display> inner, uint64_t poll);

// The settings of the environment, with the tool's --adapter and
// --no-mouse over them. Throws UsageError for a bad one.
Settings presentSettings(std::optional<std::string> adapter, bool noMouse);

// Runs the presentation of `file` on `display`, as the player runs it with
// the file as its own (`path` is what it is called), and returns its status.
// `last`, when given, receives the last screen.
int presentPackage(const LoadedPackage &file, const Settings &settings, Display &display,
                   const std::string &path, Screen *last = nullptr);

// What a headless run that ended in the unsupported-mode report showed, and
// why, for a person who sees no screen.
void printUnsupported(const LoadedPackage &file, const Settings &settings, const Screen &screen);

struct PresentOptions {
	std::string file;
	std::optional<uint32_t> offset;
	std::optional<std::string> adapter; // an adapter by its setting's name
	bool noMouse = false;
	std::optional<std::string> display;   // play: a display by its setting's name
	bool headless = false;                // render
	std::optional<std::string> input;     // render: the input script
	std::optional<std::string> snapshots; // render: the snapshot folder
};

// The presentation's exit status, as the player would end with it: 0 at the
// normal end, 1 after the unsupported-mode report (which `render` prints),
// 255 after Ctrl-Break, 2 for a bad setting or script, 3 when the input
// script ran out. `render` without a script presents up to the first wait
// for input, saves that screen and ends with 0.
int runPresent(const PresentOptions &options);

struct PreviewOptions {
	std::string file;
	std::string output; // the PNG to write
	std::optional<uint32_t> offset;
	std::optional<std::string> adapter;
	bool noMouse = false;
	std::optional<std::string> keys; // key names of the input script, by spaces or commas
	bool force = false;
};

// The screen as the presentation first waits for input, or as it waits
// after the keys, written as a PNG. Returns the exit status.
int runPreview(const PreviewOptions &options);

} // namespace placard
