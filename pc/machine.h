// The emulated PC: one video adapter with its screen, the keyboard queue,
// the mouse, the program's own file and the exit, behind GraphicsKit and
// TextConsole. A display back end shows its screen and feeds its input.
// Every presentation gets a machine of its own, so many can run in one
// process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "pc/input_sink.h"
#include "pc/screen.h"
#include "pc/settings.h"
#include "platform/graphics_kit.h"
#include "platform/text_console.h"

namespace placard {

// The file that the console's programPath() names and openFile() reads.
struct ProgramImage {
	// What programPath() reports; empty: the running executable, found
	// through the operating system.
	std::string path;
	// When set, the file's contents come from here instead of the disk.
	std::shared_ptr<const std::vector<uint8_t>> bytes;
};

class Machine final : public InputSink {
public:
	Machine(const Settings &settings, Display &display, ProgramImage image = {});
	~Machine() override;
	Machine(const Machine &) = delete;
	Machine &operator=(const Machine &) = delete;

	GraphicsKit &kit();
	TextConsole &console();
	const Screen &screen() const;
	uint64_t polls() const;

	// Runs a presentation on this machine: tells the display to start, runs
	// `program`, and returns its exit status (0 when it returns normally,
	// else the code that ended it). The display's finish() sees the last
	// screen.
	int run(const std::function<void(GraphicsKit &, TextConsole &)> &program);

	// InputSink
	void pushKey(uint8_t code) override;
	void pushExtendedKey(uint8_t scanCode) override;
	void moveMouse(int dx, int dy) override;
	void setButton(MouseButton button, bool down) override;
	void ctrlBreak() override;
	[[noreturn]] void ctrlBreakNow() override;

	struct State;

private:
	std::unique_ptr<State> state_;
};

} // namespace placard
