// The wait that the driver and the text page share: for a key or a mouse
// button, over whatever the screen shows.
#include "package/presentation.h"

#include "platform/graphics_kit.h"
#include "platform/text_console.h"

namespace placard {

void waitForKeyOrClick(Presentation &p)
{
	GraphicsKit &kit = p.kit;
	TextConsole &console = p.console;
	// After a mode change the kit reports no mouse until it is set up again.
	kit.mouseFinish();
	p.mouseButtons = static_cast<int16_t>(kit.mouseInit());
	while (p.mouseButtons > 0)
		kit.mouseState(p.mouseX, p.mouseY, p.mouseButtons);
	while (console.keyPressed())
		console.readKey();
	bool keyRead = false;
	do {
		keyRead = false;
		if (console.keyPressed()) {
			console.readKey();
			keyRead = true;
		}
		kit.mouseState(p.mouseX, p.mouseY, p.mouseButtons);
	} while (!keyRead && p.mouseButtons <= 0);
}

} // namespace placard
