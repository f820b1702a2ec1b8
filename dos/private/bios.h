// Small real-mode helpers for the DOS player: software interrupts with
// their registers, far memory through FS, and the I/O ports. The code runs
// with DS = ES = SS, so ES is set only inside one helper and put back.
#pragma once

#include <cstdint>

namespace placard::dos {

struct Regs {
	uint16_t ax = 0;
	uint16_t bx = 0;
	uint16_t cx = 0;
	uint16_t dx = 0;
	uint16_t si = 0;
	uint16_t di = 0;
	uint16_t es = 0; // 0: ES is DS for the call
	bool carry = false;
};

inline uint16_t dataSegment()
{
	uint16_t ds;
	asm volatile("movw %%ds, %0" : "=r"(ds));
	return ds;
}

inline uint16_t codeSegment()
{
	uint16_t cs;
	asm volatile("movw %%cs, %0" : "=r"(cs));
	return cs;
}

// Interrupt N with the registers of r, which receives them back; BP is
// kept, and ES is the caller's DS again afterwards.
template <int N>
inline void interrupt(Regs &r)
{
	uint32_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx, si = r.si, di = r.di;
	uint16_t es = r.es ? r.es : dataSegment();
	uint8_t carry;
	asm volatile("movw %[es], %%es\n\t"
	             "pushl %%ebp\n\t"
	             "int %[n]\n\t"
	             "popl %%ebp\n\t"
	             "setc %[cf]\n\t"
	             "movw %%es, %[es]\n\t"
	             "pushw %%ds\n\t"
	             "popw %%es"
	             : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si),
	               "+D"(di), [es] "+m"(es), [cf] "=m"(carry)
	             : [n] "i"(N)
	             : "cc", "memory");
	r.ax = static_cast<uint16_t>(ax);
	r.bx = static_cast<uint16_t>(bx);
	r.cx = static_cast<uint16_t>(cx);
	r.dx = static_cast<uint16_t>(dx);
	r.si = static_cast<uint16_t>(si);
	r.di = static_cast<uint16_t>(di);
	r.es = es;
	r.carry = carry != 0;
}

inline uint8_t peekByte(uint16_t segment, uint16_t offset)
{
	uint8_t v;
	asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
	             : "=q"(v)
	             : "r"(segment), "r"(static_cast<uint32_t>(offset))
	             : "memory");
	return v;
}

inline uint16_t peekWord(uint16_t segment, uint16_t offset)
{
	uint16_t v;
	asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
	             : "=r"(v)
	             : "r"(segment), "r"(static_cast<uint32_t>(offset))
	             : "memory");
	return v;
}

inline void pokeByte(uint16_t segment, uint16_t offset, uint8_t v)
{
	asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
	             :
	             : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(v)
	             : "memory");
}

inline void pokeWord(uint16_t segment, uint16_t offset, uint16_t v)
{
	asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
	             :
	             : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(v)
	             : "memory");
}

// The latches of a planar adapter are loaded by a read; the byte written
// then is what the graphics controller makes of them.
inline void touchByte(uint16_t segment, uint16_t offset)
{
	asm volatile("movw %w0, %%fs\n\tmovb %%fs:(%k1), %%al\n\tmovb %%al, %%fs:(%k1)"
	             :
	             : "r"(segment), "r"(static_cast<uint32_t>(offset))
	             : "eax", "memory");
}

// n bytes of v from segment:offset on (within the segment).
inline void fillFar(uint16_t segment, uint16_t offset, uint8_t v, uint16_t n)
{
	uint32_t di = offset, cx = n;
	asm volatile("movw %w[s], %%es\n\trep stosb\n\tpushw %%ds\n\tpopw %%es"
	             : "+D"(di), "+c"(cx)
	             : [s] "r"(segment), "a"(static_cast<uint32_t>(v))
	             : "memory");
}

// n words of v from segment:offset on.
inline void fillFarWords(uint16_t segment, uint16_t offset, uint16_t v, uint16_t n)
{
	uint32_t di = offset, cx = n;
	asm volatile("movw %w[s], %%es\n\trep stosw\n\tpushw %%ds\n\tpopw %%es"
	             : "+D"(di), "+c"(cx)
	             : [s] "r"(segment), "a"(static_cast<uint32_t>(v))
	             : "memory");
}

inline void outByte(uint16_t port, uint8_t v)
{
	asm volatile("outb %b0, %w1" : : "a"(v), "Nd"(port));
}

inline void outWord(uint16_t port, uint16_t v)
{
	asm volatile("outw %w0, %w1" : : "a"(v), "Nd"(port));
}

inline uint8_t inByte(uint16_t port)
{
	uint8_t v;
	asm volatile("inb %w1, %b0" : "=a"(v) : "Nd"(port));
	return v;
}

// Waits for the next interrupt (the timer's tick at the latest).
inline void waitForInterrupt()
{
	asm volatile("sti\n\thlt" ::: "memory");
}

// The BIOS's tick count, 18.2 a second.
inline uint16_t biosTicks()
{
	return peekWord(0x40, 0x6C);
}

} // namespace placard::dos
