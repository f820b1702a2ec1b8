// Fuzz target: one whole presentation in this process on the headless
// display. The first bytes choose the adapter, the mouse and a short input
// script; the rest is the Package. Every run must end by itself (the
// headless display ends a run whose script has run out) with one of the
// player's exit statuses, without a sanitizer report, and without taking a
// byte of the block buffer from beyond the valid bytes of its last fill:
// those bytes are poisoned for AddressSanitizer after every fill. The normal
// end must leave the cleared text screen.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/display_factory.h"
#include "driver/driver.h"
#include "fuzz/fuzz_input.h"
#include "package/presentation.h"
#include "pc/machine.h"

namespace placard::fuzz {

namespace {

// The machine's console, with the block buffer's invalid bytes poisoned
// between fills. The stream's fills are the reads of BLOCK_SIZE bytes into
// the buffer; the palette's direct read is not a fill, and the palette is
// loaded from the buffer whatever that read delivered.
class GuardedConsole final : public TextConsole {
public:
	explicit GuardedConsole(TextConsole &inner) : inner_(inner) {}

	// Guards `buffer` from now on.
	void guard(uint8_t *buffer) { buffer_ = buffer; }
	// Unpoisons the buffer and stops guarding it: before it is freed.
	void release()
	{
		unpoison();
		buffer_ = nullptr;
	}

	void setTextWindow(int x1, int y1, int x2, int y2) override
	{
		inner_.setTextWindow(x1, y1, x2, y2);
	}
	void clearWindow() override { inner_.clearWindow(); }
	void setTextBackground(int c) override { inner_.setTextBackground(c); }
	void setTextColor(int c) override { inner_.setTextColor(c); }
	void gotoXY(int x, int y) override { inner_.gotoXY(x, y); }
	void writeChar(uint8_t ch) override { inner_.writeChar(ch); }
	void writeString(std::string_view s) override { inner_.writeString(s); }
	void writeLine(std::string_view s) override { inner_.writeLine(s); }
	uint8_t textAttribute() override { return inner_.textAttribute(); }
	void setCursorType(uint8_t start, uint8_t end) override { inner_.setCursorType(start, end); }
	bool keyPressed() override { return inner_.keyPressed(); }
	uint8_t readKey() override { return inner_.readKey(); }
	std::string_view programPath() override { return inner_.programPath(); }
	void openFile(std::string_view path) override { inner_.openFile(path); }
	void seekFile(uint32_t offset) override { inner_.seekFile(offset); }
	uint32_t filePosition() override { return inner_.filePosition(); }
	void closeFile() override { inner_.closeFile(); }
	[[noreturn]] void endProgram(int code) override { inner_.endProgram(code); }

	uint32_t blockRead(uint8_t *buffer, uint32_t n) override
	{
		if (buffer != buffer_)
			return inner_.blockRead(buffer, n);
		unpoison();
		const uint32_t count = inner_.blockRead(buffer, n);
		if (n == BLOCK_SIZE && count <= BUFFER_CAPACITY)
			ASAN_POISON_MEMORY_REGION(buffer + count, BUFFER_CAPACITY - count);
		return count;
	}

private:
	void unpoison()
	{
		if (buffer_ != nullptr)
			ASAN_UNPOISON_MEMORY_REGION(buffer_, BUFFER_CAPACITY);
	}

	TextConsole &inner_;
	uint8_t *buffer_ = nullptr;
};

} // namespace

} // namespace placard::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace placard;
	const fuzz::FuzzRun run = fuzz::decodeFuzzInput(data, size);

	Settings settings;
	settings.display = DisplayKind::Headless;
	settings.adapter = run.adapter;
	settings.mouse = run.mouse;
	std::string error;
	auto display = makeHeadlessDisplay(settings, run.script, error);
	if (!display)
		std::abort(); // the scripts made from the input always parse

	ProgramImage image;
	image.path = "announcement";
	image.bytes =
	    std::make_shared<const std::vector<uint8_t>>(run.package, run.package + run.packageSize);
	Machine machine(settings, *display, image);
	const int status = machine.run([](GraphicsKit &kit, TextConsole &console) {
		fuzz::GuardedConsole guarded(console);
		auto p = std::make_unique<Presentation>(kit, guarded, 0);
		guarded.guard(p->stream.blockBuffer.data());
		// Destroyed before the presentation, however the program ends.
		const struct Release {
			fuzz::GuardedConsole &console;
			~Release() { console.release(); }
		} release{guarded};
		runPresentation(*p);
	});
	// The normal end, the unsupported-mode report, the end of the script and
	// Ctrl-Break: nothing else may end a presentation.
	if (status != 0 && status != 1 && status != 3 && status != 255)
		std::abort();
	// The normal end leaves 80 x 25 text mode cleared, light grey on black,
	// the cursor at the top left.
	const Screen &screen = machine.screen();
	if (status == 0) {
		if (screen.kind != ScreenKind::Text || screen.mode != 3 || screen.cursorCol != 1 ||
		    screen.cursorRow != 1)
			std::abort();
		for (const TextCell &cell : screen.cells)
			if (cell.ch != ' ' || cell.attr != 0x07)
				std::abort();
	}
	return 0;
}
