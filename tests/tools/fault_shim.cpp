// A library that the tests put in front of a program with LD_PRELOAD, to
// see the calls that make its files durable and to make calls fail as a
// machine may make them fail. Each behaviour is asked for in the
// environment:
//
//   PLACARD_SHIM_LOG=FILE        appends a line for every fsync (with the
//                                path of what was flushed), rename,
//                                renameat2, link and linkat (an unnamed
//                                file by the path that fsync logs), in the
//                                order made
//   PLACARD_SHIM_NO_NOREPLACE=1  renameat2 fails with EINVAL, as on a file
//                                system without RENAME_NOREPLACE
//   PLACARD_SHIM_NO_LINK=1       link and linkat fail with EPERM, as on a file
//                                system without hard links
//   PLACARD_SHIM_NO_TMPFILE=1    open with O_TMPFILE fails with EOPNOTSUPP, as
//                                on a file system without unnamed files
//   PLACARD_SHIM_MALLOC_LIMIT=N  every allocation of more than N bytes fails
//   PLACARD_SHIM_FAIL_MOVE_TO=NAME  a rename, renameat2 or link to a path
//                                that ends in NAME fails with EIO
//
// The calls go straight to the kernel (syscall), and the memory to glibc's
// allocator under the names it exports it by, so that nothing here calls
// back into itself.
#include <cstdarg>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

namespace {

bool wanted(const char *name)
{
	const char *v = std::getenv(name);
	return v != nullptr && std::strcmp(v, "1") == 0;
}

void logLine(const char *what, const char *a, const char *b)
{
	const char *file = std::getenv("PLACARD_SHIM_LOG");
	if (file == nullptr)
		return;
	char line[2 * 4096 + 64];
	const int n =
	    std::snprintf(line, sizeof line, "%s %s%s%s\n", what, a, b ? " " : "", b ? b : "");
	const int fd = static_cast<int>(
	    syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
	if (fd < 0)
		return;
	if (n > 0)
		(void)!syscall(SYS_write, fd, line, std::min(static_cast<size_t>(n), sizeof line - 1));
	syscall(SYS_close, fd);
}

// Whether a move to `to` is to fail.
// An unnamed file (O_TMPFILE) reads as "/folder/#123 (deleted)": logged
// without the words, as one path.
void dropDeleted(char *path)
{
	const std::size_t n = std::strlen(path);
	constexpr const char *DELETED = " (deleted)";
	if (n > std::strlen(DELETED) && std::strcmp(path + n - std::strlen(DELETED), DELETED) == 0)
		path[n - std::strlen(DELETED)] = '\0';
}

bool moveFails(const char *to)
{
	const char *name = std::getenv("PLACARD_SHIM_FAIL_MOVE_TO");
	if (name == nullptr || *name == '\0')
		return false;
	const size_t n = std::strlen(name), m = std::strlen(to);
	if (m < n || std::strcmp(to + m - n, name) != 0)
		return false;
	errno = EIO;
	return true;
}

size_t mallocLimit()
{
	const char *v = std::getenv("PLACARD_SHIM_MALLOC_LIMIT");
	return v != nullptr ? static_cast<size_t>(std::strtoull(v, nullptr, 10))
	                    : static_cast<size_t>(-1);
}

} // namespace

extern "C" {

int fsync(int fd)
{
	char link[64], path[4096];
	std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	const ssize_t n = syscall(SYS_readlinkat, AT_FDCWD, link, path, sizeof path - 1);
	path[n > 0 ? n : 0] = '\0';
	dropDeleted(path);
	logLine("fsync", path, nullptr);
	return static_cast<int>(syscall(SYS_fsync, fd));
}

int rename(const char *from, const char *to) noexcept
{
	logLine("rename", from, to);
	if (moveFails(to))
		return -1;
	return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) noexcept
{
	if (flags != 0 && wanted("PLACARD_SHIM_NO_NOREPLACE")) {
		errno = EINVAL;
		return -1;
	}
	logLine("renameat2", from, to);
	if (moveFails(to))
		return -1;
	return static_cast<int>(syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

int link(const char *from, const char *to) noexcept
{
	if (wanted("PLACARD_SHIM_NO_LINK")) {
		errno = EPERM;
		return -1;
	}
	logLine("link", from, to);
	if (moveFails(to))
		return -1;
	return static_cast<int>(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) noexcept
{
	if (wanted("PLACARD_SHIM_NO_LINK")) {
		errno = EPERM;
		return -1;
	}
	char path[4096];
	const char *shown = from;
	if (std::strncmp(from, "/proc/self/fd/", 14) == 0) {
		const ssize_t n = syscall(SYS_readlinkat, AT_FDCWD, from, path, sizeof path - 1);
		path[n > 0 ? n : 0] = '\0';
		dropDeleted(path);
		shown = path;
	}
	logLine("linkat", shown, to);
	if (moveFails(to))
		return -1;
	return static_cast<int>(syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

namespace {
int openFile(const char *path, int flags, va_list rest)
{
	const mode_t mode =
	    (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
	if ((flags & O_TMPFILE) == O_TMPFILE && wanted("PLACARD_SHIM_NO_TMPFILE")) {
		errno = EOPNOTSUPP;
		return -1;
	}
	return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}
} // namespace

int open(const char *path, int flags, ...)
{
	va_list rest;
	va_start(rest, flags);
	const int fd = openFile(path, flags, rest);
	va_end(rest);
	return fd;
}

int open64(const char *path, int flags, ...)
{
	va_list rest;
	va_start(rest, flags);
	const int fd = openFile(path, flags, rest);
	va_end(rest);
	return fd;
}

void *malloc(size_t n) noexcept
{
	if (n > mallocLimit()) {
		errno = ENOMEM;
		return nullptr;
	}
	return __libc_malloc(n);
}

void *calloc(size_t count, size_t n) noexcept
{
	if (n != 0 && count > mallocLimit() / n) {
		errno = ENOMEM;
		return nullptr;
	}
	return __libc_calloc(count, n);
}

void *realloc(void *p, size_t n) noexcept
{
	if (n > mallocLimit()) {
		errno = ENOMEM;
		return nullptr;
	}
	return __libc_realloc(p, n);
}

void *aligned_alloc(size_t alignment, size_t n) noexcept
{
	if (n > mallocLimit()) {
		errno = ENOMEM;
		return nullptr;
	}
	return __libc_memalign(alignment, n);
}

int posix_memalign(void **out, size_t alignment, size_t n) noexcept
{
	if (n > mallocLimit())
		return ENOMEM;
	void *p = __libc_memalign(alignment, n);
	if (p == nullptr)
		return ENOMEM;
	*out = p;
	return 0;
}

} // extern "C"
