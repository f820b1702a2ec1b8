// The few pieces of a C and C++ runtime that the freestanding DOS player
// needs: the memory functions the compiler calls, the hooks that the
// library headers name, and an allocator for the program path's string.
#include <cstddef>
#include <cstdint>
#include <new>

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

namespace {

// The program path is the only string that may outgrow its inline
// storage: a small arena, never given back, is all it takes.
struct Arena {
	alignas(4) uint8_t bytes[512];
	size_t used;
};

Arena arena;

} // namespace

void *operator new(size_t n)
{
	n = (n + 3) & ~size_t{3};
	if (n > sizeof arena.bytes - arena.used)
		abort();
	void *p = arena.bytes + arena.used;
	arena.used += n;
	return p;
}

void operator delete(void *) noexcept
{
}
void operator delete(void *, size_t) noexcept
{
}

namespace std {
[[noreturn]] void __throw_length_error(const char *)
{
	abort();
}
[[noreturn]] void __throw_logic_error(const char *)
{
	abort();
}
[[noreturn]] void __throw_out_of_range_fmt(const char *, ...)
{
	abort();
}
[[noreturn]] void __throw_bad_alloc()
{
	abort();
}
[[noreturn]] void __throw_bad_array_new_length()
{
	abort();
}
[[noreturn]] void __throw_bad_function_call()
{
	abort();
}
[[noreturn]] void __throw_bad_optional_access()
{
	abort();
}
} // namespace std
