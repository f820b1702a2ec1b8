// Decoding and encoding the presentation fuzzer's inputs.
#include "fuzz/fuzz_input.h"

namespace placard::fuzz {

namespace {

// Converts between a fuzzer's raw bytes and a presentation run, in both directions. Decoding takes
// bytes off the front through one cursor, turns each event into a line of script text, and leaves
// the rest as the Package. Encoding packs the same fields back, so the bit positions and the order
// of the adapter table must stay matched on both sides.
constexpr Adapter ADAPTERS[4] = {Adapter::Svga, Adapter::Vga, Adapter::Ega, Adapter::Cga};
constexpr const char *BUTTON_NAMES[3] = {"left", "right", "middle"};

uint8_t adapterBits(Adapter adapter)
{
	for (uint8_t i = 0; i < 4; ++i)
		if (ADAPTERS[i] == adapter)
			return i;
	return 0;
}

std::string scriptLine(const FuzzEvent &event)
{
	// The byte is read as two's complement for mouse moves: 0xEC gives -20, so with step 8 a MoveY
	// becomes "+16 move 0 -20".
	const int signedArgument = static_cast<int8_t>(event.argument);
	const std::string arg = std::to_string(event.argument);
	std::string line = "+" + std::to_string(FUZZ_STEPS[event.step & 15]) + " ";
	switch (event.action) {
	case FuzzAction::Esc:
		return line + "key Esc\n";
	case FuzzAction::Down:
		return line + "key Down\n";
	case FuzzAction::Up:
		return line + "key Up\n";
	case FuzzAction::PgDn:
		return line + "key PgDn\n";
	case FuzzAction::PgUp:
		return line + "key PgUp\n";
	case FuzzAction::Home:
		return line + "key Home\n";
	case FuzzAction::End:
		return line + "key End\n";
	case FuzzAction::Code:
		return line + "code " + arg + "\n";
	case FuzzAction::Extended:
		return line + "ext " + arg + "\n";
	case FuzzAction::MoveY:
		return line + "move 0 " + std::to_string(signedArgument) + "\n";
	case FuzzAction::MoveX:
		return line + "move " + std::to_string(signedArgument) + " 0\n";
	case FuzzAction::MoveFarY:
		return line + "move 0 " + std::to_string(signedArgument * 64) + "\n";
	case FuzzAction::Press:
		return line + "press " + BUTTON_NAMES[event.argument % 3] + "\n";
	case FuzzAction::Release:
		return line + "release " + BUTTON_NAMES[event.argument % 3] + "\n";
	case FuzzAction::CtrlBreak:
		return line + "break\n";
	case FuzzAction::Snap:
		return line + "snap\n";
	}
	// Reached only by a value outside the enumerators; the decoder's four-bit mask cannot produce
	// one.
	return line + "snap\n";
}

} // namespace

FuzzRun decodeFuzzInput(const uint8_t *data, size_t size)
{
	size_t at = 0;
	// The cursor stops at size, so short input yields zeros and the Package length below cannot
	// wrap.
	const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
	FuzzRun run;
	const uint8_t settings = next();
	run.adapter = ADAPTERS[settings & 3];
	run.mouse = (settings & 4) == 0;
	const size_t events = settings >> 3;
	for (size_t i = 0; i < events; ++i) {
		FuzzEvent event;
		const uint8_t head = next();
		event.action = static_cast<FuzzAction>(head & 15);
		event.step = static_cast<uint8_t>(head >> 4);
		event.argument = next();
		run.script += scriptLine(event);
	}
	// Borrowed, not copied: the input must outlive the run.
	run.package = data + at;
	run.packageSize = size - at;
	return run;
}

std::vector<uint8_t> encodeFuzzInput(Adapter adapter, bool mouse,
                                     const std::vector<FuzzEvent> &events,
                                     const std::vector<uint8_t> &package)
{
	// Five bits hold the count, so events past the 31st are dropped.
	const size_t count = events.size() < MAX_FUZZ_EVENTS ? events.size() : MAX_FUZZ_EVENTS;
	std::vector<uint8_t> bytes;
	// Vga without a mouse and two events gives 1 | 4 | 16 = 21.
	bytes.push_back(static_cast<uint8_t>(adapterBits(adapter) | (mouse ? 0 : 4) | (count << 3)));
	for (size_t i = 0; i < count; ++i) {
		bytes.push_back(
		    static_cast<uint8_t>(static_cast<uint8_t>(events[i].action) | (events[i].step << 4)));
		bytes.push_back(events[i].argument);
	}
	bytes.insert(bytes.end(), package.begin(), package.end());
	return bytes;
}

} // namespace placard::fuzz
