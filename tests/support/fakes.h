// Stand-ins for the platform's parts that the tests share: a display that
// shows nothing, and an input sink that writes down what it gets.
#pragma once

#include <cstdint>
#include <string>

#include "display/display.h"
#include "pc/input_sink.h"
#include "pc/screen.h"

namespace placard::test {

// Shows nothing and feeds no input.
class QuietDisplay final : public Display {
public:
	void poll(const Screen &, InputSink &, const PollInfo &) override {}
	const char *name() const override { return "quiet"; }
};

// Writes each input down as "key 27;", "ext 72;", "move 3 -4;", "down 1;",
// "up 1;" or "break;". Given a screen, it also puts each key's code into
// the top left cell, so that a snapshot shows whether it came before or
// after the key.
class RecordingSink final : public InputSink {
public:
	RecordingSink() = default;
	explicit RecordingSink(Screen &screen) : screen_(&screen) {}

	void pushKey(uint8_t code) override
	{
		log += "key " + std::to_string(code) + ";";
		if (screen_ != nullptr)
			screen_->cell(1, 1).ch = code;
	}
	void pushExtendedKey(uint8_t scanCode) override
	{
		log += "ext " + std::to_string(scanCode) + ";";
	}
	void moveMouse(int dx, int dy) override
	{
		log += "move " + std::to_string(dx) + " " + std::to_string(dy) + ";";
	}
	void setButton(MouseButton button, bool down) override
	{
		log += std::string(down ? "down " : "up ") + std::to_string(static_cast<int>(button)) + ";";
	}
	void ctrlBreak() override { log += "break;"; }
	[[noreturn]] void ctrlBreakNow() override { throw ProgramEnded{255}; }

	std::string log;

private:
	Screen *screen_ = nullptr;
};

} // namespace placard::test
