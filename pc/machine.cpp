// The emulated PC put together: the shared state, the kit and the console,
// the input that a display feeds in, and the run of one presentation.
#include "pc/machine.h"

#include <algorithm>
#include <utility>

#include "pc/palettes.h"
#include "pc/private/pc_state.h"
#include "pc/private/soft_console.h"
#include "pc/soft_kit.h"

namespace placard {

struct Machine::State {
	State(const Settings &s, Display &d, InputSink &input, ProgramImage image)
	    : settings(s), pc(settings, d, input), kit(pc), console(pc, kit, std::move(image))
	{
		// Switched on in 80 x 25 colour text mode.
		pc.screen.palette = startingPalette(pc.screen.colorCount);
	}

	Settings settings; // a copy: the machine outlives no one's settings
	PcState pc;
	SoftKit kit;
	SoftConsole console;
};

Machine::Machine(const Settings &settings, Display &display, ProgramImage image)
    : state_(std::make_unique<State>(settings, display, *this, std::move(image)))
{
}

Machine::~Machine() = default;

GraphicsKit &Machine::kit()
{
	return state_->kit;
}

TextConsole &Machine::console()
{
	return state_->console;
}

const Screen &Machine::screen() const
{
	// Reading the screen is looking at it: drawing not yet counted in its
	// change count is counted now.
	state_->pc.publishChanges();
	return state_->pc.screen;
}

uint64_t Machine::polls() const
{
	return state_->pc.pollNumber;
}

int Machine::run(const std::function<void(GraphicsKit &, TextConsole &)> &program)
{
	PcState &pc = state_->pc;
	int code = 0;
	try {
		pc.display.start(pc.screen, *this);
		program(state_->kit, state_->console);
	} catch (const ProgramEnded &ended) {
		code = ended.code;
	}
	pc.publishChanges();
	try {
		pc.display.finish(pc.screen, code);
	} catch (const ProgramEnded &ended) {
		code = ended.code;
	}
	return code;
}

void Machine::pushKey(uint8_t code)
{
	state_->pc.keys.push_back(code);
	state_->pc.inputArrived = true;
}

void Machine::pushExtendedKey(uint8_t scanCode)
{
	state_->pc.keys.push_back(0);
	state_->pc.keys.push_back(scanCode);
	state_->pc.inputArrived = true;
}

void Machine::moveMouse(int dx, int dy)
{
	PcState &pc = state_->pc;
	// In 64 bits, so that no motion overflows on its way to the clamp.
	const auto clamp = [](long long v, int hi) {
		return static_cast<int>(std::clamp<long long>(v, 0, hi));
	};
	pc.mouse.x = clamp(static_cast<long long>(pc.mouse.x) + dx, pc.maxX());
	pc.mouse.y = clamp(static_cast<long long>(pc.mouse.y) + dy, pc.maxY());
	pc.inputArrived = true;
}

void Machine::setButton(MouseButton button, bool down)
{
	PcState &pc = state_->pc;
	const auto bit = static_cast<uint8_t>(button);
	pc.mouse.buttons =
	    static_cast<uint8_t>(down ? (pc.mouse.buttons | bit) : (pc.mouse.buttons & ~bit));
	pc.inputArrived = true;
}

void Machine::ctrlBreak()
{
	state_->pc.ctrlBreakPending = true;
	state_->pc.inputArrived = true;
}

void Machine::ctrlBreakNow()
{
	state_->console.actOnCtrlBreak();
}

} // namespace placard
