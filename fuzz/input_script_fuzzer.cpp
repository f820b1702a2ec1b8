// Fuzz target: the headless display's input script, as a hostile file
// gives it. Parsing must give events or a line's error, never crash; the
// events it gives must be in order of their polls, each line's number
// within the text, and carrying them out must not fault.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "display/headless/private/input_script.h"
#include "pc/input_sink.h"

namespace {

// Takes the events and checks only that nothing is out of range.
class CountingSink final : public placard::InputSink {
public:
	void pushKey(uint8_t) override { ++keys; }
	void pushExtendedKey(uint8_t) override { ++keys; }
	void moveMouse(int dx, int dy) override
	{
		if (dx < -32768 || dx > 32767 || dy < -32768 || dy > 32767)
			std::abort();
	}
	void setButton(placard::MouseButton, bool) override {}
	void ctrlBreak() override {}
	[[noreturn]] void ctrlBreakNow() override { std::abort(); }
	uint64_t keys = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace placard;
	const std::string_view text(reinterpret_cast<const char *>(data), size);
	std::vector<ScriptEvent> events;
	const auto error = parseInputScript(text, events);
	int lines = 1;
	for (const char c : text)
		lines += c == '\n';
	if (error) {
		if (error->line < 1 || error->line > lines || error->message.empty())
			std::abort();
		return 0;
	}
	CountingSink sink;
	uint64_t due = 0;
	int line = 0;
	for (const ScriptEvent &e : events) {
		if (e.due < due || e.line <= line || e.line > lines)
			std::abort();
		due = e.due;
		line = e.line;
		applyScriptEvent(e, sink);
	}
	return 0;
}
