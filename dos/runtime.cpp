// The few pieces of a C and C++ runtime that the freestanding DOS player
// needs: the memory functions that the compiler calls, abs, abort, and
// what a class with a virtual destructor names: the handler of a pure
// virtual call and operator delete, which nothing calls (nothing is
// allocated).
#include <cstddef>
#include <cstdint>

extern "C" {

void *memset(void *d, int c, size_t n)
{
	auto *p = static_cast<uint8_t *>(d);
	uint32_t di = reinterpret_cast<uintptr_t>(p), cx = n;
	asm volatile("rep stosb" : "+D"(di), "+c"(cx) : "a"(c) : "memory");
	return d;
}

void *memcpy(void *d, const void *s, size_t n)
{
	uint32_t di = reinterpret_cast<uintptr_t>(d), si = reinterpret_cast<uintptr_t>(s), cx = n;
	asm volatile("rep movsb" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
	return d;
}

void *memmove(void *d, const void *s, size_t n)
{
	auto *to = static_cast<uint8_t *>(d);
	const auto *from = static_cast<const uint8_t *>(s);
	if (to <= from || to >= from + n)
		return memcpy(d, s, n);
	while (n-- > 0)
		to[n] = from[n];
	return d;
}

int memcmp(const void *a, const void *b, size_t n)
{
	const auto *x = static_cast<const uint8_t *>(a);
	const auto *y = static_cast<const uint8_t *>(b);
	for (size_t i = 0; i < n; ++i)
		if (x[i] != y[i])
			return x[i] < y[i] ? -1 : 1;
	return 0;
}

size_t strlen(const char *s)
{
	size_t n = 0;
	while (s[n])
		++n;
	return n;
}

int abs(int v)
{
	return v < 0 ? -v : v;
}

[[noreturn]] void abort()
{
	asm volatile("movw $0x4cff, %%ax\n\tint $0x21" ::: "eax");
	__builtin_unreachable();
}

void __cxa_pure_virtual()
{
	abort();
}

} // extern "C"

void operator delete(void *) noexcept
{
	abort();
}

void operator delete(void *, size_t) noexcept
{
	abort();
}
