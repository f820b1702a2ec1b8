// The DOS console. Text goes straight into the adapter's cells (B800h, or
// B000h on a monochrome adapter), and the BIOS cursor follows each output.
// A key wait idles: DOS's idle call, then the rest of the time slice to a
// multitasker, or the processor halted until the next interrupt (a key,
// the mouse or the timer).
#include "dos/dos_console.h"

#include "dos/dos_kit.h"
#include "dos/private/bios.h"

extern "C" {
// Set by the Ctrl-Break handler of start.S.
extern volatile uint8_t dosBreakFlag;
void dosBreakHandler();
}

namespace placard::dos {

namespace {

constexpr uint8_t BREAK_VECTORS[2] = {0x1B, 0x23};

uint16_t cellOffset(int column, int row)
{
	return static_cast<uint16_t>(((row - 1) * CONSOLE_COLUMNS + column - 1) * 2);
}

} // namespace

DosConsole::DosConsole(DosKit &kit, uint16_t pspSegment) : kit_(kit), psp_(pspSegment)
{
	hookBreak();
}

void DosConsole::hookBreak()
{
	for (int i = 0; i < 2; ++i) {
		Regs get;
		get.ax = static_cast<uint16_t>(0x3500 | BREAK_VECTORS[i]);
		interrupt<0x21>(get);
		oldVector_[i][0] = get.bx;
		oldVector_[i][1] = get.es;
	}
	for (const uint8_t vector : BREAK_VECTORS) {
		// Set through DS:DX; the handler lies in the code segment.
		uint32_t ax = 0x2500u | vector;
		uint32_t dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&dosBreakHandler));
		asm volatile("pushw %%ds\n\tpushw %%cs\n\tpopw %%ds\n\tint $0x21\n\tpopw %%ds"
		             : "+a"(ax), "+d"(dx)
		             :
		             : "cc", "memory");
	}
}

void DosConsole::setTextWindow(int x1, int y1, int x2, int y2)
{
	if (!console::isWindow(x1, y1, x2, y2))
		return;
	window_ = TextWindow{x1, y1, x2, y2};
	column_ = x1;
	row_ = y1;
	placeCursor();
}

void DosConsole::blankRows(int top, int bottom)
{
	const auto blank = static_cast<uint16_t>(attribute_ << 8 | ' ');
	for (int row = top; row <= bottom; ++row)
		fillFarWords(kit_.textSegment(), cellOffset(window_.left, row), blank,
		             static_cast<uint16_t>(window_.right - window_.left + 1));
}

void DosConsole::clearWindow()
{
	blankRows(window_.top, window_.bottom);
	column_ = window_.left;
	row_ = window_.top;
	placeCursor();
}

void DosConsole::setTextBackground(int c)
{
	attribute_ = console::withBackground(attribute_, c);
}

void DosConsole::setTextColor(int c)
{
	attribute_ = console::withColor(attribute_, c);
}

void DosConsole::gotoXY(int x, int y)
{
	if (console::windowCell(window_, x, y, column_, row_))
		placeCursor();
}

void DosConsole::placeCursor()
{
	Regs r;
	r.ax = 0x0200;
	r.dx = static_cast<uint16_t>((row_ - 1) << 8 | (column_ - 1));
	interrupt<0x10>(r);
}

struct DosConsole::Cells {
	DosConsole &owner;

	void beep()
	{
		// The BIOS's BEL: about 896 Hz from the timer's channel 2 on the
		// speaker, for about half a second (9 ticks of 55 ms).
		constexpr uint16_t DIVISOR = 1331;
		outByte(0x43, 0xB6);
		outByte(0x42, DIVISOR & 0xFF);
		outByte(0x42, DIVISOR >> 8);
		const uint8_t speaker = inByte(0x61);
		outByte(0x61, speaker | 3);
		const uint16_t start = biosTicks();
		while (static_cast<uint16_t>(biosTicks() - start) < 9)
			waitForInterrupt();
		outByte(0x61, speaker & 0xFC);
	}
	void show(int column, int row, uint8_t ch)
	{
		pokeWord(owner.kit_.textSegment(), cellOffset(column, row),
		         static_cast<uint16_t>(owner.attribute_ << 8 | ch));
	}
	void scrollUp(const TextWindow &w)
	{
		for (int row = w.top; row < w.bottom; ++row)
			for (int column = w.left; column <= w.right; ++column)
				pokeWord(owner.kit_.textSegment(), cellOffset(column, row),
				         peekWord(owner.kit_.textSegment(), cellOffset(column, row + 1)));
		owner.blankRows(w.bottom, w.bottom);
	}
};

void DosConsole::put(uint8_t ch)
{
	Cells cells{*this};
	console::putByte(cells, window_, column_, row_, ch);
}

void DosConsole::writeChar(uint8_t ch)
{
	breakIfPending();
	put(ch);
	placeCursor();
}

void DosConsole::writeString(std::string_view s)
{
	breakIfPending();
	for (const char c : s)
		put(static_cast<uint8_t>(c));
	placeCursor();
}

void DosConsole::writeLine(std::string_view s)
{
	breakIfPending();
	for (const char c : s)
		put(static_cast<uint8_t>(c));
	put(13);
	put(10);
	placeCursor();
}

void DosConsole::setCursorType(uint8_t start, uint8_t end)
{
	Regs r;
	r.ax = 0x0100;
	r.cx = static_cast<uint16_t>(start << 8 | end);
	interrupt<0x10>(r);
}

namespace {

// Whether the BIOS holds a key, without taking it (int 16h, 01h).
bool biosKeyWaiting()
{
	uint32_t ax = 0x0100;
	uint8_t none;
	asm volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=q"(none) : : "cc", "memory");
	return !none;
}

uint16_t biosReadKey()
{
	Regs r;
	r.ax = 0;
	interrupt<0x16>(r);
	return r.ax;
}

} // namespace

void DosConsole::idle()
{
	// DOS's idle call lets resident programs (a print spooler) work; a
	// multitasker takes the time slice (int 2Fh, 1680h, AL 0 after);
	// elsewhere the processor waits for the next interrupt.
	Regs idle;
	interrupt<0x28>(idle);
	Regs r;
	r.ax = 0x1680;
	interrupt<0x2F>(r);
	if ((r.ax & 0xFF) != 0)
		waitForInterrupt();
}

bool DosConsole::keyPressed()
{
	if (scanPending_ || dosBreakFlag || biosKeyWaiting())
		return true;
	idle();
	return false;
}

uint8_t DosConsole::readKey()
{
	for (;;) {
		breakIfPending();
		if (scanPending_) {
			scanPending_ = false;
			return pendingScan_;
		}
		if (biosKeyWaiting()) {
			const uint16_t key = biosReadKey();
			const auto code = static_cast<uint8_t>(key);
			const auto scan = static_cast<uint8_t>(key >> 8);
			if (key == 0)
				continue; // the BIOS's mark of Ctrl-Break: the flag is set
			if (code == 0 || (code == 0xE0 && scan != 0)) {
				pendingScan_ = scan;
				scanPending_ = true;
				return 0;
			}
			return code;
		}
		idle();
	}
}

void DosConsole::breakIfPending()
{
	if (!dosBreakFlag)
		return;
	dosBreakFlag = 0;
	scanPending_ = false;
	while (biosKeyWaiting())
		biosReadKey();
	if (kit_.getMode() == 3) {
		for (const uint8_t c : {uint8_t('^'), uint8_t('C'), uint8_t(13), uint8_t(10)})
			put(c);
		placeCursor();
	}
	kit_.mouseFinish();
	// A departure from the kit this player follows, which left the screen
	// in its graphics mode: DOS's prompt comes back in 80 x 25 text.
	if (kit_.getMode() != 3)
		kit_.setMode(3);
	endProgram(255);
}

std::string_view DosConsole::programPath()
{
	// The environment's strings end with an empty one; a count word and
	// the program's full path follow.
	const uint16_t env = peekWord(psp_, 0x2C);
	path_[0] = 0;
	if (env == 0)
		return {}; // no environment: no path, and the file fails to open
	uint16_t at = 0;
	while (at < 0x7FFF && (peekByte(env, at) != 0 || peekByte(env, at + 1) != 0))
		++at;
	at = static_cast<uint16_t>(at + 4);
	size_t n = 0;
	while (n + 1 < sizeof path_ && peekByte(env, static_cast<uint16_t>(at + n)) != 0) {
		path_[n] = static_cast<char>(peekByte(env, static_cast<uint16_t>(at + n)));
		++n;
	}
	path_[n] = 0;
	return {path_, n};
}

void DosConsole::openFile(std::string_view path)
{
	closeFile();
	// DOS takes the path ended by a NUL; it may already lie in path_.
	size_t n = 0;
	for (; n + 1 < sizeof path_ && n < path.size(); ++n)
		path_[n] = path[n];
	path_[n] = 0;
	Regs r;
	r.ax = 0x3D00; // read only
	r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(path_));
	interrupt<0x21>(r);
	handle_ = r.carry ? -1 : r.ax;
}

void DosConsole::seekFile(uint32_t offset)
{
	if (handle_ < 0)
		return;
	Regs r;
	r.ax = 0x4200;
	r.bx = static_cast<uint16_t>(handle_);
	r.cx = static_cast<uint16_t>(offset >> 16);
	r.dx = static_cast<uint16_t>(offset);
	interrupt<0x21>(r);
}

uint32_t DosConsole::blockRead(uint8_t *buffer, uint32_t n)
{
	if (handle_ < 0)
		return 0;
	uint32_t total = 0;
	while (total < n) {
		const uint32_t ask = n - total < 0x8000 ? n - total : 0x8000;
		Regs r;
		r.ax = 0x3F00;
		r.bx = static_cast<uint16_t>(handle_);
		r.cx = static_cast<uint16_t>(ask);
		r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer + total));
		interrupt<0x21>(r);
		if (r.carry)
			return 0;
		total += r.ax;
		if (r.ax < ask)
			break;
	}
	return total;
}

uint32_t DosConsole::filePosition()
{
	if (handle_ < 0)
		return 0;
	Regs r;
	r.ax = 0x4201;
	r.bx = static_cast<uint16_t>(handle_);
	interrupt<0x21>(r);
	return r.carry ? 0 : static_cast<uint32_t>(r.dx) << 16 | r.ax;
}

void DosConsole::closeFile()
{
	if (handle_ < 0)
		return;
	Regs r;
	r.ax = 0x3E00;
	r.bx = static_cast<uint16_t>(handle_);
	interrupt<0x21>(r);
	handle_ = -1;
}

void DosConsole::endProgram(int code)
{
	for (int i = 0; i < 2; ++i) {
		uint32_t ax = 0x2500u | BREAK_VECTORS[i];
		uint32_t dx = oldVector_[i][0];
		const uint32_t segment = oldVector_[i][1];
		asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
		             : "+a"(ax), "+d"(dx)
		             : "r"(segment)
		             : "cc", "memory");
	}
	Regs r;
	r.ax = static_cast<uint16_t>(0x4C00 | (code & 0xFF));
	interrupt<0x21>(r);
	__builtin_unreachable();
}

} // namespace placard::dos
