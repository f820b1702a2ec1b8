// The graphics kit on the PC's own adapter. Each mode is set through the
// BIOS (VESA for the super VGA modes, with the mode X modes tweaked from
// mode 13h), and drawn straight into video memory: the CGA modes' bit
// fields at B800h, the 16-colour modes' four planes through the graphics
// controller's set/reset, and the 256-colour modes a byte a pixel, chained
// (mode 13h), unchained over the four planes (mode X) or through VESA's
// 64 KB window banks. The font is the adapter's own ROM font.
#include "dos/dos_kit.h"

#include <algorithm>

#include "dos/private/bios.h"
#include "platform/line_walk.h"
#include "platform/video_modes.h"

namespace placard::dos {

namespace {

constexpr uint16_t SEQUENCER = 0x3C4;
constexpr uint16_t GRAPHICS_CONTROLLER = 0x3CE;
constexpr uint16_t CRT_CONTROLLER = 0x3D4;
constexpr uint16_t VESA_OK = 0x004F;

// The VESA mode of each super VGA kit mode.
uint16_t vesaModeOf(int mode)
{
	switch (mode) {
	case 24:
		return 0x100;
	case 25:
		return 0x101;
	case 26:
		return 0x103;
	case 27:
		return 0x105;
	case 28:
		return 0x102;
	case 29:
		return 0x104;
	default:
		return 0;
	}
}

// The BIOS mode of each other kit mode.
uint8_t biosModeOf(int mode)
{
	switch (mode) {
	case 4:
		return 0x04;
	case 5:
		return 0x05;
	case 6:
		return 0x06;
	case 13:
		return 0x0D;
	case 14:
		return 0x0E;
	case 16:
		return 0x10;
	case 17:
		return 0x11;
	case 18:
		return 0x12;
	default:
		return 0x13; // 19 to 23
	}
}

// The BIOS's equipment word says an 80 x 25 monochrome display (bits 4
// and 5 both set) and the current mode is 7: an MDA or a Hercules card,
// which answer neither the VGA's nor the EGA's BIOS calls, or an EGA on a
// monochrome display. None of them shows a kit graphics mode, and their
// text lies at B000h, not B800h.
bool monochromeActive()
{
	return (peekWord(0x40, 0x10) & 0x30) == 0x30 && peekByte(0x40, 0x49) == 7;
}

void biosSetMode(uint8_t mode)
{
	Regs r;
	r.ax = mode;
	interrupt<0x10>(r);
}

uint16_t word(const uint8_t *p)
{
	return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Mode 13h made unchained: the four planes side by side, 80 bytes a row;
// then the rows of 320 x 400, 320 x 240 or 320 x 480.
void unchainMode13(int mode)
{
	outWord(SEQUENCER, 0x0604);      // chain 4 off
	outWord(CRT_CONTROLLER, 0x0014); // no double words
	outWord(CRT_CONTROLLER, 0xE317); // bytes
	if (mode == 22 || mode == 23) {
		// 480 scan lines at 60 Hz.
		outByte(0x3C2, 0xE3);
		outByte(CRT_CONTROLLER, 0x11);
		outByte(CRT_CONTROLLER + 1, inByte(CRT_CONTROLLER + 1) & 0x7F);
		for (const int v : {0x0D06, 0x3E07, 0xEA10, 0xAC11, 0xDF12, 0xE715, 0x0616})
			outWord(CRT_CONTROLLER, static_cast<uint16_t>(v));
	}
	if (mode == 21 || mode == 23) {
		// Every row scanned once.
		outByte(CRT_CONTROLLER, 0x09);
		outByte(CRT_CONTROLLER + 1, inByte(CRT_CONTROLLER + 1) & 0xE0);
	}
	outWord(SEQUENCER, 0x0F02);
	fillFar(0xA000, 0, 0, 0x8000);
	fillFar(0xA000, 0x8000, 0, 0x8000);
}

} // namespace

DosKit::DosKit()
{
	Regs r;
	r.ax = 0x1A00;
	interrupt<0x10>(r);
	if ((r.ax & 0xFF) == 0x1A && ((r.bx & 0xFF) == 7 || (r.bx & 0xFF) == 8)) {
		adapter_ = AdapterClass::Vga;
	} else if (monochromeActive()) {
		adapter_ = AdapterClass::Mono;
	} else {
		Regs e;
		e.ax = 0x1200;
		e.bx = 0x0010;
		interrupt<0x10>(e);
		adapter_ = (e.bx & 0xFF) != 0x10 ? AdapterClass::Ega : AdapterClass::Cga;
	}
	// Without a driver the vector may be empty, and int 33h would jump to 0.
	mouseDriver_ = peekWord(0, 0x33 * 4) != 0 || peekWord(0, 0x33 * 4 + 2) != 0;
}

int DosKit::detectSvga(int /*kind*/)
{
	svgaDetected_ = false;
	if (adapter_ != AdapterClass::Vga)
		return 0;
	Regs r;
	r.ax = 0x4F00;
	r.di = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(vesaInfo_));
	interrupt<0x10>(r);
	svgaDetected_ = r.ax == VESA_OK && vesaInfo_[0] == 'V' && vesaInfo_[1] == 'E' &&
	                vesaInfo_[2] == 'S' && vesaInfo_[3] == 'A';
	return svgaDetected_ ? 1 : 0;
}

bool DosKit::readVesaMode(uint16_t vesaMode)
{
	Regs r;
	r.ax = 0x4F01;
	r.cx = vesaMode;
	r.di = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(vesaInfo_));
	interrupt<0x10>(r);
	return r.ax == VESA_OK;
}

int DosKit::testMode(int mode, int /*pages*/)
{
	// Only graphics modes pass, as on every kit: text mode has no picture.
	const KitMode *info = findKitMode(mode);
	if (!info || adapter_ == AdapterClass::Mono)
		return 0; // a monochrome adapter would draw the CGA modes unseen at B800h
	switch (info->adapter) {
	case Adapter::Cga:
		return 1;
	case Adapter::Ega:
		return adapter_ != AdapterClass::Cga ? 1 : 0;
	case Adapter::Vga:
		return adapter_ == AdapterClass::Vga ? 1 : 0;
	case Adapter::Svga:
		// Bit 0 of the mode's attributes: the adapter and monitor have it.
		return svgaDetected_ && readVesaMode(vesaModeOf(mode)) && (vesaInfo_[0] & 1) ? 1 : 0;
	}
	return 0;
}

void DosKit::setMode(int mode)
{
	const KitMode *info = findKitMode(mode);
	if (mode != TEXT_MODE && !info)
		return; // not a mode of this kit: nothing changes
	banked_ = false;
	bank_ = 0xFFFF;
	videoSegment_ = 0xA000;
	if (mode == TEXT_MODE) {
		// The kit's text mode is the BIOS's mode 3; a monochrome adapter
		// has only its 80 x 25 text of mode 7.
		biosSetMode(adapter_ == AdapterClass::Mono ? 7 : 3);
		layout_ = Layout::None;
		width_ = 80;
		height_ = 25;
		colors_ = 16;
		cellHeight_ = 16;
	} else {
		width_ = info->width;
		height_ = info->height;
		colors_ = info->colors;
		cellHeight_ = info->cellHeight;
		if (const uint16_t vesaMode = vesaModeOf(mode)) {
			Regs r;
			r.ax = 0x4F02;
			r.bx = vesaMode;
			interrupt<0x10>(r);
			readVesaMode(vesaMode);
			const uint16_t granularity = word(vesaInfo_ + 4);
			bankStep_ = granularity > 0 && granularity <= 64 ? 64 / granularity : 1;
			videoSegment_ = word(vesaInfo_ + 8) ? word(vesaInfo_ + 8) : 0xA000;
			bytesPerRow_ = word(vesaInfo_ + 0x10);
			banked_ = true;
			layout_ = colors_ == 16 ? Layout::Planar : Layout::Chained;
		} else {
			biosSetMode(biosModeOf(mode));
			if (mode <= 6) {
				layout_ = mode == 6 ? Layout::Cga2 : Layout::Cga4;
				videoSegment_ = 0xB800;
				bytesPerRow_ = 80;
			} else if (colors_ <= 16) {
				layout_ = Layout::Planar;
				bytesPerRow_ = static_cast<uint16_t>(width_ / 8);
			} else if (mode <= 20) {
				layout_ = Layout::Chained;
				bytesPerRow_ = 320;
			} else {
				unchainMode13(mode);
				layout_ = Layout::Unchained;
				bytesPerRow_ = 80;
			}
		}
		if (layout_ == Layout::Planar) {
			// Every write puts the set/reset colour into the bits that the
			// bit mask lets through.
			outWord(SEQUENCER, 0x0F02);
			outWord(GRAPHICS_CONTROLLER, 0x0000);
			outWord(GRAPHICS_CONTROLLER, 0x0F01);
			outWord(GRAPHICS_CONTROLLER, 0x0003);
			outWord(GRAPHICS_CONTROLLER, 0x0005);
		}
		if (colors_ == 256) {
			// The kit's 256-colour modes end their palette with black and
			// white taking turns; a VGA BIOS leaves these entries black.
			for (int i = 248; i < 256; ++i) {
				const uint8_t level = (i & 1) ? 63 : 0;
				setDac(i, level, level, level);
			}
		}
	}
	mode_ = mode;
	color_ = 0;
	cursorX_ = 0;
	cursorY_ = 0;
	mouseReady_ = false;
	findFont();
}

void DosKit::setColor(int c)
{
	color_ = static_cast<uint8_t>(c & (colors_ - 1));
	if (layout_ == Layout::Planar)
		outWord(GRAPHICS_CONTROLLER, static_cast<uint16_t>(color_ << 8));
}

uint16_t DosKit::windowOffset(uint32_t address)
{
	if (banked_) {
		const auto bank = static_cast<uint16_t>(address >> 16);
		if (bank != bank_) {
			Regs r;
			r.ax = 0x4F05;
			r.dx = static_cast<uint16_t>(bank * bankStep_);
			interrupt<0x10>(r);
			bank_ = bank;
		}
	}
	return static_cast<uint16_t>(address);
}

void DosKit::span(int x0, int x1, int y)
{
	const uint16_t seg = videoSegment_;
	switch (layout_) {
	case Layout::None:
		return;
	case Layout::Cga2:
	case Layout::Cga4: {
		const auto row = static_cast<uint16_t>((y & 1) * 0x2000 + (y >> 1) * 80);
		const bool wide = layout_ == Layout::Cga4;
		for (int x = x0; x <= x1; ++x) {
			const auto at = static_cast<uint16_t>(row + (wide ? x >> 2 : x >> 3));
			const int shift = wide ? (3 - (x & 3)) * 2 : 7 - (x & 7);
			const int field = wide ? 3 : 1;
			const uint8_t old = peekByte(seg, at);
			pokeByte(seg, at, static_cast<uint8_t>((old & ~(field << shift)) | (color_ << shift)));
		}
		return;
	}
	case Layout::Planar: {
		// A row never crosses a bank: the rows of the banked 16-colour
		// modes divide 64 KB, or all of them fit in one bank.
		const uint16_t row = windowOffset(static_cast<uint32_t>(y) * bytesPerRow_);
		const int first = x0 >> 3;
		const int last = x1 >> 3;
		const auto leftMask = static_cast<uint8_t>(0xFF >> (x0 & 7));
		const auto rightMask = static_cast<uint8_t>(0xFF << (7 - (x1 & 7)));
		if (first == last) {
			outWord(GRAPHICS_CONTROLLER, static_cast<uint16_t>((leftMask & rightMask) << 8 | 8));
			touchByte(seg, static_cast<uint16_t>(row + first));
			return;
		}
		outWord(GRAPHICS_CONTROLLER, static_cast<uint16_t>(leftMask << 8 | 8));
		touchByte(seg, static_cast<uint16_t>(row + first));
		if (last - first > 1) {
			outWord(GRAPHICS_CONTROLLER, 0xFF08);
			fillFar(seg, static_cast<uint16_t>(row + first + 1), 0,
			        static_cast<uint16_t>(last - first - 1));
		}
		outWord(GRAPHICS_CONTROLLER, static_cast<uint16_t>(rightMask << 8 | 8));
		touchByte(seg, static_cast<uint16_t>(row + last));
		return;
	}
	case Layout::Chained: {
		uint32_t address = static_cast<uint32_t>(y) * bytesPerRow_ + static_cast<uint32_t>(x0);
		uint32_t left = static_cast<uint32_t>(x1 - x0 + 1);
		while (left > 0) {
			const uint16_t at = windowOffset(address);
			const uint32_t n = std::min<uint32_t>(left, 0x10000 - at);
			if (n == 1)
				pokeByte(seg, at, color_);
			else
				fillFar(seg, at, color_, static_cast<uint16_t>(n));
			address += n;
			left -= n;
		}
		return;
	}
	case Layout::Unchained:
		for (int plane = 0; plane < 4; ++plane) {
			const int x = x0 + ((plane - x0) & 3);
			if (x > x1)
				continue;
			outWord(SEQUENCER, static_cast<uint16_t>(0x100 << plane | 2));
			const auto at = static_cast<uint16_t>(y * 80 + (x >> 2));
			const auto n = static_cast<uint16_t>((x1 - x) / 4 + 1);
			if (n == 1)
				pokeByte(seg, at, color_);
			else
				fillFar(seg, at, color_, n);
		}
		return;
	}
}

void DosKit::point(int16_t x, int16_t y)
{
	if (layout_ != Layout::None && x >= 0 && x < width_ && y >= 0 && y < height_)
		span(x, x, y);
}

void DosKit::drawTo(int16_t x, int16_t y)
{
	const int x0 = cursorX_;
	const int y0 = cursorY_;
	const int x1 = x;
	const int y1 = y;
	cursorX_ = x;
	cursorY_ = y;
	if (y0 == y1) {
		// A row: the runs of a picture, and the frame's edges.
		fillClipped(std::min(x0, x1), std::max(x0, x1), y0, y0);
		return;
	}
	walkLine(x0, y0, x1, y1,
	         [this](int px, int py) { point(static_cast<int16_t>(px), static_cast<int16_t>(py)); });
}

void DosKit::fillClipped(int x0, int x1, int y0, int y1)
{
	if (layout_ == Layout::None)
		return;
	x0 = std::max(x0, 0);
	y0 = std::max(y0, 0);
	x1 = std::min(x1, width_ - 1);
	y1 = std::min(y1, height_ - 1);
	for (int y = y0; x0 <= x1 && y <= y1; ++y)
		span(x0, x1, y);
}

void DosKit::fillRect(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy)
{
	fillClipped(minx, maxx, miny, maxy);
}

void DosKit::drawBox(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy)
{
	if (minx > maxx || miny > maxy)
		return;
	fillClipped(minx, maxx, miny, miny);
	fillClipped(minx, maxx, maxy, maxy);
	fillClipped(minx, minx, miny, maxy);
	fillClipped(maxx, maxx, miny, maxy);
}

void DosKit::findFont()
{
	if (layout_ == Layout::None)
		return;
	if (adapter_ == AdapterClass::Cga) {
		// The CGA BIOS: the lower half in the ROM at F000:FA6E, the upper
		// half where int 1Fh points.
		fontSegment_[0] = 0xF000;
		fontOffset_[0] = 0xFA6E;
		fontOffset_[1] = peekWord(0, 0x1F * 4);
		fontSegment_[1] = peekWord(0, 0x1F * 4 + 2);
		return;
	}
	const auto fontPointer = [](uint8_t which, uint16_t &segment, uint16_t &offset) {
		uint32_t ax = 0x1130, bx = static_cast<uint32_t>(which) << 8, dx = 0;
		asm volatile("pushl %%ebp\n\t"
		             "int $0x10\n\t"
		             "movw %%bp, %%ax\n\t"
		             "popl %%ebp\n\t"
		             "movw %%es, %%dx\n\t"
		             "pushw %%ds\n\t"
		             "popw %%es"
		             : "+a"(ax), "+b"(bx), "+d"(dx)
		             :
		             : "ecx", "cc", "memory");
		segment = static_cast<uint16_t>(dx);
		offset = static_cast<uint16_t>(ax);
	};
	if (cellHeight_ == 8) {
		fontPointer(3, fontSegment_[0], fontOffset_[0]);
		fontPointer(4, fontSegment_[1], fontOffset_[1]);
		return;
	}
	fontPointer(cellHeight_ == 14 ? 2 : 6, fontSegment_[0], fontOffset_[0]);
	fontSegment_[1] = fontSegment_[0];
	fontOffset_[1] = static_cast<uint16_t>(fontOffset_[0] + 128 * cellHeight_);
}

void DosKit::drawText(const uint8_t *text, int n)
{
	if (!text || n <= 0)
		return;
	const int h = cellHeight_;
	const int top = cursorY_ - (h - 1);
	int left = cursorX_;
	for (int i = 0; i < n && left < width_; ++i, left += 8) {
		if (left + 8 <= 0)
			continue;
		const uint8_t ch = text[i];
		const int half = ch >> 7;
		const auto glyph = static_cast<uint16_t>(fontOffset_[half] + (ch & 0x7F) * h);
		for (int r = 0; r < h; ++r) {
			const int y = top + r;
			if (y < 0 || y >= height_)
				continue;
			const uint8_t bits = peekByte(fontSegment_[half], static_cast<uint16_t>(glyph + r));
			// Runs of set pixels, each one span.
			for (int b = 0; b < 8;) {
				if (!(bits & (0x80 >> b))) {
					++b;
					continue;
				}
				int e = b;
				while (e < 7 && (bits & (0x80 >> (e + 1))))
					++e;
				fillClipped(left + b, left + e, y, y);
				b = e + 1;
			}
		}
	}
	cursorX_ = static_cast<int16_t>(cursorX_ + 8 * n); // wraps as 16 bits do
}

void DosKit::setDac(int index, uint8_t r, uint8_t g, uint8_t b)
{
	outByte(0x3C8, static_cast<uint8_t>(index));
	outByte(0x3C9, r & 63);
	outByte(0x3C9, g & 63);
	outByte(0x3C9, b & 63);
}

void DosKit::setPalette(int start, int count, const uint8_t *triples)
{
	// The CGA modes' colours are fixed, text mode keeps its own, and an EGA
	// has no DAC.
	if (!triples || layout_ == Layout::None || colors_ < 16 || adapter_ != AdapterClass::Vga)
		return;
	const long first = std::max<long>(start, 0);
	const long end = std::min<long>(static_cast<long>(start) + count, colors_);
	for (long entry = first; entry < end; ++entry) {
		const uint8_t *t = triples + 3 * (entry - start);
		int dac = static_cast<int>(entry);
		if (colors_ == 16) {
			// A 16-colour pixel value names an attribute register, which
			// names the DAC entry.
			Regs r;
			r.ax = 0x1007;
			r.bx = static_cast<uint16_t>(entry);
			interrupt<0x10>(r);
			dac = r.bx >> 8;
		}
		setDac(dac, t[0], t[1], t[2]);
	}
}

int DosKit::mouseInit()
{
	if (!mouseDriver_)
		return -1;
	// The driver's software reset leaves the mouse hardware alone, which
	// a full reset may take a good part of a second for; a driver without
	// it gets the full reset.
	Regs r;
	r.ax = 0x21;
	interrupt<0x33>(r);
	if (r.ax != 0xFFFF) {
		r = Regs{};
		interrupt<0x33>(r);
		if (r.ax != 0xFFFF)
			return -1;
	}
	const int buttons = r.bx == 0xFFFF || r.bx == 0 ? 2 : r.bx;
	if (layout_ != Layout::None) {
		// The driver knows the BIOS modes only: the range is the kit's.
		Regs h;
		h.ax = 7;
		h.dx = static_cast<uint16_t>(width_ - 1);
		interrupt<0x33>(h);
		Regs v;
		v.ax = 8;
		v.dx = static_cast<uint16_t>(height_ - 1);
		interrupt<0x33>(v);
	}
	mouseReady_ = true;
	mouseMoveTo(static_cast<int16_t>(getMaxX() / 2), static_cast<int16_t>(getMaxY() / 2));
	return buttons;
}

void DosKit::mouseState(int16_t &x, int16_t &y, int16_t &buttons)
{
	if (!mouseReady_) {
		x = 0;
		y = 0;
		buttons = 0;
		return;
	}
	Regs r;
	r.ax = 3;
	interrupt<0x33>(r);
	x = static_cast<int16_t>(r.cx);
	y = static_cast<int16_t>(r.dx);
	buttons = static_cast<int16_t>(r.bx & 7);
}

void DosKit::mouseMoveTo(int16_t x, int16_t y)
{
	if (!mouseReady_)
		return;
	Regs r;
	r.ax = 4;
	r.cx = static_cast<uint16_t>(std::clamp<int>(x, 0, getMaxX()));
	r.dx = static_cast<uint16_t>(std::clamp<int>(y, 0, getMaxY()));
	interrupt<0x33>(r);
}

void DosKit::mouseFinish()
{
	mouseReady_ = false;
}

} // namespace placard::dos
