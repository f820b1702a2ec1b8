// The layout of a presentation fuzzer input: a settings byte and a short
// input script in the first bytes, the Package after them. Shared by the
// fuzz target, which decodes it, and the corpus generator, which encodes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/settings.h"

namespace placard::fuzz {

// Byte 0: bits 0-1 the adapter (0 svga, 1 vga, 2 ega, 3 cga), bit 2 set for
// no mouse, bits 3-7 the number of script events. Then two bytes an event:
// the first has the action in bits 0-3 and the step index in bits 4-7, the
// second the action's argument. The rest of the input is the Package.
enum class FuzzAction : uint8_t {
	Esc,
	Down,
	Up,
	PgDn,
	PgUp,
	Home,
	End,
	Code,     // a key with the argument as its code
	Extended, // an extended key with the argument as its scan code
	MoveY,    // the mouse moves by the argument (signed) down
	MoveX,    // ... to the right
	MoveFarY, // ... by the argument times 64 down
	Press,    // button argument mod 3 (left, right, middle) goes down
	Release,  // ... goes up
	CtrlBreak,
	Snap,
};

constexpr size_t MAX_FUZZ_EVENTS = 31;

// Polls between one event and the one before it, by step index. Kept short
// so that a run costs little: a run that waits still takes the headless
// display's 10,000 idle polls after the last event to end.
constexpr unsigned FUZZ_STEPS[16] = {0,  1,  2,  3,   4,   6,   8,    12,
                                     16, 25, 50, 100, 200, 400, 1000, 3000};

struct FuzzEvent {
	FuzzAction action = FuzzAction::Snap;
	uint8_t step = 0; // index into FUZZ_STEPS
	uint8_t argument = 0;
};

struct FuzzRun {
	Adapter adapter = Adapter::Svga;
	bool mouse = true;
	std::string script; // input script text for the headless display
	const uint8_t *package = nullptr;
	size_t packageSize = 0;
};

// Reads the settings and the events from the first bytes (missing bytes
// count as 0) and writes the script; `package` points into `data`.
FuzzRun decodeFuzzInput(const uint8_t *data, size_t size);

// The input that decodes to these settings, events and Package.
std::vector<uint8_t> encodeFuzzInput(Adapter adapter, bool mouse,
                                     const std::vector<FuzzEvent> &events,
                                     const std::vector<uint8_t> &package);

} // namespace placard::fuzz
