// The web player: presents the Package that the page hands over as bytes.
// The page calls placard_play once it has loaded (and again to play the
// announcement once more); there is no file of its own to read, so the
// Package begins at offset 0 of the bytes.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/web/web_display.h"
#include "driver/driver.h"
#include "package/presentation.h"
#include "pc/machine.h"

extern "C" EMSCRIPTEN_KEEPALIVE int placard_play(const uint8_t *package, uint32_t size)
{
	auto bytes = std::make_shared<std::vector<uint8_t>>(package, package + size);
	// The settings' defaults: a super VGA with a mouse. The page itself
	// decides how the screen is shown.
	const placard::Settings settings;
	auto display = placard::makeWebDisplay(settings);
	placard::Machine machine(settings, *display, placard::ProgramImage{"announcement", bytes});
	return machine.run([](placard::GraphicsKit &kit, placard::TextConsole &console) {
		placard::Presentation presentation(kit, console, 0);
		placard::runPresentation(presentation);
	});
}
