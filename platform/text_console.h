// The text console, keyboard, file and exit services, on DOS and PC BIOS
// conventions. Positions are (column, row) from (1, 1) on an 80 x 25 screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace placard {

class TextConsole {
public:
	virtual ~TextConsole() = default;

	// Screen. textAttribute: bits 0-3 foreground, 4-6 background, 7 blink.
	virtual void setTextWindow(int x1, int y1, int x2, int y2) = 0;
	virtual void clearWindow() = 0;
	virtual void setTextBackground(int c) = 0;
	virtual void setTextColor(int c) = 0;
	virtual void gotoXY(int x, int y) = 0;
	virtual void writeChar(uint8_t ch) = 0;
	virtual void writeString(std::string_view s) = 0;
	virtual void writeLine(std::string_view s) = 0;
	virtual uint8_t textAttribute() = 0;
	// The BIOS set-cursor-type service: start and end scan lines; bit 5 of
	// start hides the cursor.
	virtual void setCursorType(uint8_t start, uint8_t end) = 0;

	// Keyboard. An extended key reads as 0, then its scan code.
	virtual bool keyPressed() = 0;
	virtual uint8_t readKey() = 0;

	// The program's own file. Failures are never reported: a failed read
	// delivers 0 bytes. The path stays valid until the next programPath.
	virtual std::string_view programPath() = 0;
	virtual void openFile(std::string_view path) = 0;
	virtual void seekFile(uint32_t offset) = 0;
	virtual uint32_t blockRead(uint8_t *buffer, uint32_t n) = 0;
	virtual uint32_t filePosition() = 0;
	virtual void closeFile() = 0;

	// Ends the presentation with that exit code; does not return.
	[[noreturn]] virtual void endProgram(int code) = 0;
};

} // namespace placard
