// The text viewer. Each pass draws a whole page from pageTop, puts the
// mouse back at its rest position, waits for a key, a button or a move
// beyond the rest band, and acts on it. The leave test looks at the last
// key code read in the pass and at the last button state polled.
#include "viewer/text_viewer.h"

#include "package/presentation.h"
#include "platform/graphics_kit.h"
#include "platform/pc_keys.h"
#include "platform/text_console.h"
#include "viewer/line_cursor.h"
#include "viewer/text_window.h"

namespace placard {

namespace {

constexpr int16_t BUTTON_LEFT = 1;
constexpr int16_t BUTTON_RIGHT = 2;

void emptyKeyboard(Presentation &p)
{
	while (p.console.keyPressed())
		p.console.readKey();
}

void goToEnd(Presentation &p)
{
	PackageStream &s = p.stream;
	while (s.readPosition < s.fillCount && s.blockBuffer[s.readPosition] != END_OF_TEXT)
		++s.readPosition;
	for (int i = 0; i < p.visibleLines; ++i)
		previousLine(p);
}

void actOnExtendedKey(Presentation &p)
{
	switch (p.keyCode) {
	case scan::DOWN:
		nextLine(p);
		break;
	case scan::UP:
		previousLine(p);
		break;
	case scan::END:
		goToEnd(p);
		break;
	case scan::HOME:
		p.stream.readPosition = 0;
		p.endOfText = false;
		break;
	case scan::PAGE_UP:
		for (int i = 1; i < p.visibleLines; ++i)
			previousLine(p);
		break;
	case scan::PAGE_DOWN:
		for (int i = 1; i < p.visibleLines; ++i)
			nextLine(p);
		break;
	default:
		break;
	}
}

} // namespace

void drawPage(Presentation &p)
{
	GraphicsKit &kit = p.kit;
	p.pageTop = p.stream.readPosition;
	for (int i = 1; i <= p.visibleLines; ++i) {
		assembleLine(p);
		// Cleared after every line, so the lines below the end of the
		// document come out as blank strips.
		p.endOfText = false;
		const LineSlot slot = lineSlot(p, i);
		kit.setColor(p.window.windowColor);
		kit.fillRect(slot.minx, slot.maxx, slot.miny, slot.maxy);
		kit.setColor(p.window.textColor);
		kit.moveTo(slot.textX, slot.textY);
		kit.drawText(p.lineBuffer.chars.data(), p.lineBuffer.length);
	}
	p.stream.readPosition = p.pageTop;
}

void waitForInput(Presentation &p)
{
	const auto withinBand = [&p] {
		return p.centreY - MOUSE_BAND <= p.mouseY && p.mouseY <= p.centreY + MOUSE_BAND;
	};
	do {
		p.keyCode = NO_KEY;
		if (p.console.keyPressed())
			p.keyCode = p.console.readKey();
		p.kit.mouseState(p.mouseX, p.mouseY, p.mouseButtons);
	} while (p.keyCode == NO_KEY && p.mouseButtons <= 0 && (!p.mousePresent || withinBand()));
}

void runTextViewer(Presentation &p)
{
	GraphicsKit &kit = p.kit;
	p.stream.readPosition = 0;
	drawTextWindow(p);
	emptyKeyboard(p);
	p.keyCode = NO_KEY;
	do {
		kit.mouseState(p.mouseX, p.mouseY, p.mouseButtons);
	} while (p.mouseButtons > 0);
	p.centreX = static_cast<int16_t>(kit.getMaxX() / 2);
	p.centreY = static_cast<int16_t>(kit.getMaxY() / 2);
	kit.mouseMoveTo(p.centreX, p.centreY);

	for (;;) {
		drawPage(p);
		kit.mouseMoveTo(p.centreX, p.centreY);
		waitForInput(p);
		if (p.mousePresent) {
			if (p.mouseY > p.centreY + MOUSE_BAND ||
			    (p.mouseButtons == BUTTON_LEFT && !p.endOfText))
				nextLine(p);
			if (p.mouseY < p.centreY - MOUSE_BAND)
				previousLine(p);
		}
		if (p.keyCode == 0) {
			p.keyCode = p.console.readKey();
			actOnExtendedKey(p);
		}
		// Typed-ahead codes are dropped, but the last one stays in keyCode
		// and decides the leave test.
		while (p.console.keyPressed())
			p.keyCode = p.console.readKey();
		if (p.keyCode == charcode::ESC || p.mouseButtons == BUTTON_RIGHT)
			return;
	}
}

} // namespace placard
