// The text console, keyboard, file and exit services on DOS and the PC
// BIOS: the 80 x 25 cells at B800h (B000h on a monochrome adapter), int 16h
// keys, int 21h files, the PIT beep and Ctrl-Break through int 1Bh and 23h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console_rules.h"
#include "platform/text_console.h"

namespace placard::dos {

class DosKit;

class DosConsole final : public TextConsole {
public:
	// pspSegment: the program's PSP, which names its environment.
	DosConsole(DosKit &kit, uint16_t pspSegment);

	void setTextWindow(int x1, int y1, int x2, int y2) override;
	void clearWindow() override;
	void setTextBackground(int c) override;
	void setTextColor(int c) override;
	void gotoXY(int x, int y) override;
	void writeChar(uint8_t ch) override;
	void writeString(std::string_view s) override;
	void writeLine(std::string_view s) override;
	uint8_t textAttribute() override { return attribute_; }
	void setCursorType(uint8_t start, uint8_t end) override;
	bool keyPressed() override;
	uint8_t readKey() override;
	std::string_view programPath() override;
	void openFile(std::string_view path) override;
	void seekFile(uint32_t offset) override;
	uint32_t blockRead(uint8_t *buffer, uint32_t n) override;
	uint32_t filePosition() override;
	void closeFile() override;
	[[noreturn]] void endProgram(int code) override;

private:
	// The adapter's cells as the console's rules (platform/console_rules.h)
	// write them.
	struct Cells;
	void put(uint8_t ch);
	void blankRows(int top, int bottom);
	void placeCursor();
	void breakIfPending();
	void idle();
	void hookBreak();

	DosKit &kit_;
	uint16_t psp_ = 0;
	uint8_t attribute_ = 0x07;
	// The window, and the cursor within the screen, in cells from (1, 1).
	TextWindow window_;
	int column_ = 1;
	int row_ = 1;
	// The scan code of an extended key whose 0 was read.
	uint8_t pendingScan_ = 0;
	bool scanPending_ = false;
	int handle_ = -1; // the own file, -1 when not open
	// The interrupt vectors as they were: 1Bh and 23h.
	uint16_t oldVector_[2][2] = {{0, 0}, {0, 0}};
	char path_[128] = {};
};

} // namespace placard::dos
