// placard-player: presents the Package appended behind its own executable.
// It takes no arguments (any given are ignored) and reads no configuration
// but the display settings of the platform layer.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "display/display_factory.h"
#include "driver/driver.h"
#include "package/package_offset.h"
#include "package/presentation.h"
#include "pc/machine.h"
#include "pc/messages.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The slot that the build stamps with the player's own length.
struct OffsetSlot {
	char marker[placard::PACKAGE_OFFSET_MARKER_SIZE];
	uint32_t value;
};

[[gnu::used]] volatile OffsetSlot packageOffsetSlot = {
    {'P', 'L', 'A', 'C', 'A', 'R', 'D', '-', 'O', 'F', 'F', 'S', 'E', 'T', '-', '1'}, 0};

// An exception that nothing catches ends the player with one line on
// standard error (on Windows where there is none, a message box). The C++ library's own handler
// would do the same with the exception's type spelled out, but it brings a whole name demangler
// into every announcement (some 45 KB); this definition takes the place of the library's default
// handler, so its code is never linked.
[[noreturn]] void terminateWithMessage() noexcept
{
	// The message below needs memory; without any, even its allocation's
	// exception cannot be made and ends here again: then a fixed line.
	static bool terminating = false;
	if (terminating) {
		std::fputs("placard: internal error: out of memory\n", stderr);
		std::abort();
	}
	terminating = true;
	const char *what = "an unexpected exception";
	if (const std::exception_ptr current = std::current_exception()) {
		try {
			std::rethrow_exception(current);
		} catch (const std::exception &e) {
			what = e.what();
		} catch (...) {
		}
	}
	placard::reportProblem(std::string("internal error: ") + what);
	std::abort();
}

#ifdef __GLIBC__
// The heap grows in one step for the whole start-up (the C++ library's
// emergency exception pool, the machine, a 320 x 200 screen's pixels; larger
// screens are mapped on their own): one system call where there were three,
// the last of them giving back memory that the exit gives back anyway. Run
// before the library's own initialisers, whose pool is the first block.
[[gnu::constructor(101)]] void growTheHeapInOneStep()
{
	mallopt(M_TOP_PAD, 256 * 1024);
}
#endif

} // namespace

namespace __cxxabiv1 {
extern std::terminate_handler __terminate_handler;
std::terminate_handler __terminate_handler = terminateWithMessage;
} // namespace __cxxabiv1

// The library's verbose handler itself, which mingw-w64's C++ library names
// from its terminate code whatever the handler is: defined here, the
// library's own (and the demangler it calls) stays out of the player.
namespace __gnu_cxx {
void __verbose_terminate_handler()
{
	terminateWithMessage();
}
} // namespace __gnu_cxx

static int presentOwnPackage()
{
	placard::Settings settings;
	if (auto error = placard::readSettingsFromEnvironment(settings)) {
		placard::reportProblem(*error);
		return 2;
	}
	std::string error;
	auto display = placard::makeDisplay(settings, "", error);
	if (!display) {
		placard::reportProblem(error);
		return 2;
	}
	placard::Machine machine(settings, *display);
	const uint32_t packageOffset = packageOffsetSlot.value;
	return machine.run([packageOffset](placard::GraphicsKit &kit, placard::TextConsole &console) {
		// On the heap: with its block buffer on the stack, every call below
		// it would run on stack pages of its own.
		const auto presentation =
		    std::make_unique<placard::Presentation>(kit, console, packageOffset);
		placard::runPresentation(*presentation);
	});
}

// Running out of memory, or any other failure that reaches here, is one
// line and status 2, with the displays already given back by their
// destructors.
int main()
{
	try {
		return presentOwnPackage();
	} catch (const std::bad_alloc &) {
		std::fputs("placard: out of memory\n", stderr);
	} catch (const std::exception &e) {
		std::fputs("placard: ", stderr);
		std::fputs(e.what(), stderr);
		std::fputs("\n", stderr);
	}
	return 2;
}
