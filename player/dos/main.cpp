// The DOS player's program: presents the Package behind its own .EXE on
// the PC's own adapter, keyboard and mouse.
#include <cstdint>

#include "dos/dos_console.h"
#include "dos/dos_kit.h"
#include "driver/driver.h"
#include "package/presentation.h"

// The presentation lives on the stack, which the linker script keeps at
// 0xC800 bytes at least; 2 KB of it stay for the calls.
static_assert(sizeof(placard::Presentation) + 2048 <= 0xC800);

extern "C" {
// Written by the linker script: the .EXE's own length, where the Package
// begins.
extern const uint8_t __file_size[];

[[noreturn]] void dosMain(uint16_t pspSegment)
{
	placard::dos::DosKit kit;
	placard::dos::DosConsole console(kit, pspSegment);
	placard::Presentation presentation(
	    kit, console, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__file_size)));
	placard::runPresentation(presentation);
	console.endProgram(0);
}
}
