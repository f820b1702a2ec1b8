// The text console, keyboard, file and exit services on the shared text
// cells, keyboard queue and poll clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "pc/private/file_service.h"
#include "pc/private/pc_state.h"
#include "platform/text_console.h"

namespace placard {

class SoftConsole final : public TextConsole {
public:
	SoftConsole(PcState &pc, GraphicsKit &kit, ProgramImage image);

	void setTextWindow(int x1, int y1, int x2, int y2) override;
	void clearWindow() override;
	void setTextBackground(int c) override;
	void setTextColor(int c) override;
	void gotoXY(int x, int y) override;
	void writeChar(uint8_t ch) override;
	void writeString(std::string_view s) override;
	void writeLine(std::string_view s) override;
	uint8_t textAttribute() override;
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

	// Ctrl-Break acted on: keys dropped, "^C" and a line break in text
	// mode, the mouse released, exit status 255.
	[[noreturn]] void actOnCtrlBreak();

private:
	void breakIfPending();
	// The text cells as the console's rules (platform/console_rules.h)
	// write them.
	struct Cells;
	void put(uint8_t ch);
	void blankRow(int row);

	PcState &pc_;
	GraphicsKit &kit_;
	FileService files_;
	std::string programPath_; // what programPath last gave
	uint8_t attribute_ = 0x07;
};

} // namespace placard
