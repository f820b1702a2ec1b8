// The text page: one screen of text in a single colour pair, written byte by
// byte as it is read, with the prompt at the bottom right, ended by any key
// or click.
#include "textpage/text_page.h"

#include "package/presentation.h"
#include "platform/graphics_kit.h"
#include "platform/text_console.h"

namespace placard {

namespace {

// BIOS cursor types: bit 5 of the start value switches the cursor off.
constexpr uint8_t HIDDEN_CURSOR_START = 0x26;
constexpr uint8_t HIDDEN_CURSOR_END = 0x07;
constexpr uint8_t PAGE_CURSOR_START = 0x05;
constexpr uint8_t PAGE_CURSOR_END = 0x06;

} // namespace

void hideTextCursor(Presentation &p)
{
	p.console.setCursorType(HIDDEN_CURSOR_START, HIDDEN_CURSOR_END);
}

void restoreTextCursor(Presentation &p)
{
	p.console.setCursorType(PAGE_CURSOR_START, PAGE_CURSOR_END);
}

void showTextPage(Presentation &p)
{
	TextConsole &console = p.console;
	p.kit.setMode(3);
	// The background first, so that the blink comes from the text colour
	// alone.
	console.setTextBackground(p.stream.nextByte());
	console.setTextColor(p.stream.nextByte());
	// Rows 1 to 24 in the page colours; row 25 stays as the mode left it.
	console.setTextWindow(1, 1, 80, 24);
	console.clearWindow();
	console.setTextWindow(1, 1, 80, 25);
	// A Package that ends before the page's END_OF_TEXT ends the page there:
	// the stream yields END_OF_TEXT past its last byte.
	for (;;) {
		const uint8_t ch = p.stream.nextByte();
		if (ch == END_OF_TEXT)
			break;
		console.writeChar(ch);
	}
	console.gotoXY(64, 25);
	console.setTextBackground(0);
	console.setTextColor(7);
	console.writeString("Press any key...");
	hideTextCursor(p);
	waitForKeyOrClick(p);
	restoreTextCursor(p);
}

} // namespace placard
