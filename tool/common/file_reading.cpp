// Reading inputs with a limit: a file or a pipe into memory, or a file
// mapped, so that only the pages looked at are read.
#include "tool/common/files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/common/names.h"
#include "tool/common/private/file_system.h"
#include "tool/common/tool_error.h"

namespace fs = std::filesystem;

namespace placard {

namespace {

constexpr std::size_t READ_PIECE = 64 * 1024;

// `path` opened for reading, with its status; closed with it. It is opened
// without waiting (O_NONBLOCK), so that a named FIFO that nobody writes to
// is refused at once instead of blocking the open; a pipe (a shell's
// <(...)) is read as it comes.
struct FileForReading {
	explicit FileForReading(const std::string &path)
	    : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
	{
		if (fd < 0)
			throw ToolError(shown(path) + ": cannot open the file (" + reason() + ")");
		if (::fstat(fd, &st) != 0) {
			ToolError error(shown(path) + ": cannot read the file (" + reason() + ")");
			::close(fd);
			throw error;
		}
		std::error_code ec;
		if (S_ISFIFO(st.st_mode) && fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec)
		                                    .string()
		                                    .rfind("pipe:", 0) != 0) {
			::close(fd);
			throw ToolError(shown(path) + ": is a FIFO, not a file");
		}
		::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	}
	~FileForReading() { ::close(fd); }
	FileForReading(const FileForReading &) = delete;
	FileForReading &operator=(const FileForReading &) = delete;

	int fd;
	struct stat st {};
};

} // namespace

std::vector<uint8_t> readFileBytes(const std::string &path, std::size_t limit)
{
	const FileForReading file(path);
	const int fd = file.fd;
	const struct stat &st = file.st;
	if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
		throw ToolError(shown(path) + ": is " + nodeKind(st.st_mode) + ", not a file");
	const auto tooLarge = [&] {
		return ToolError(shown(path) + ": the file is larger than " + std::to_string(limit) +
		                 " bytes, the most that is read of it");
	};
	if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit)
		throw tooLarge();
	std::vector<uint8_t> bytes;
	if (S_ISREG(st.st_mode))
		bytes.reserve(static_cast<std::size_t>(st.st_size));
	for (;;) {
		const std::size_t at = bytes.size();
		// One byte past the limit tells a file that grew beyond it. A file
		// of a known size is read into the buffer reserved for it, which
		// is never enlarged only to find its end.
		std::size_t want = std::min(READ_PIECE, limit + 1 - at);
		if (S_ISREG(st.st_mode) && at < bytes.capacity())
			want = std::min(want, bytes.capacity() - at);
		uint8_t probe = 0;
		const bool probing = S_ISREG(st.st_mode) && at == bytes.capacity();
		if (probing) {
			const ssize_t n = ::read(fd, &probe, 1);
			if (n < 0 && errno == EINTR)
				continue;
			if (n < 0)
				throw ToolError(shown(path) + ": cannot read the file (" + reason() + ")");
			if (n == 0)
				break;
			// It grew while it was read.
			bytes.push_back(probe);
			if (bytes.size() > limit)
				throw tooLarge();
			continue;
		}
		bytes.resize(at + want);
		const ssize_t n = ::read(fd, bytes.data() + at, want);
		if (n < 0 && errno == EINTR) {
			bytes.resize(at);
			continue;
		}
		if (n < 0)
			throw ToolError(shown(path) + ": cannot read the file (" + reason() + ")");
		bytes.resize(at + static_cast<std::size_t>(n));
		if (n == 0)
			break;
		if (bytes.size() > limit)
			throw tooLarge();
	}
	return bytes;
}

std::string readTextFile(const std::string &path, std::size_t limit)
{
	const std::vector<uint8_t> bytes = readFileBytes(path, limit);
	return std::string(bytes.begin(), bytes.end());
}

std::shared_ptr<const MappedFile> MappedFile::mapped(int fd, std::size_t size,
                                                     const std::string &failure)
{
	std::shared_ptr<MappedFile> file(new MappedFile);
	file->size_ = size;
	if (size == 0)
		return file;
	void *at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
	if (at == MAP_FAILED)
		throw ToolError(failure + " (" + reason() + ")");
	file->mapping_ = at;
	file->data_ = static_cast<const uint8_t *>(at);
	return file;
}

std::shared_ptr<const MappedFile> MappedFile::open(const std::string &path)
{
	const FileForReading opened(path);
	const int fd = opened.fd;
	const struct stat &st = opened.st;
	if (!S_ISREG(st.st_mode))
		throw ToolError(shown(path) + ": is " + nodeKind(st.st_mode) + ", not a file");
	return mapped(fd, static_cast<std::size_t>(st.st_size), shown(path) + ": cannot read the file");
}

std::shared_ptr<const MappedFile> MappedFile::of(std::vector<uint8_t> bytes)
{
	std::shared_ptr<MappedFile> file(new MappedFile);
	file->held_ = std::move(bytes);
	file->data_ = file->held_.data();
	file->size_ = file->held_.size();
	return file;
}

namespace {

// A private file for bytes of the tool's own, with no name: unnamed where
// the file system has them (O_TMPFILE), else made and unlinked at once,
// with the signals that remove temporaries held off between the two.
int unnamedFile(const std::string &folder)
{
#ifdef O_TMPFILE
	const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
	if (fd >= 0)
		return fd;
#endif
	std::string path = folder + "/placard-XXXXXX";
	const SignalsBlocked blocked;
	const int made = ::mkstemp(path.data());
	if (made >= 0)
		::unlink(path.c_str());
	return made;
}

} // namespace

std::shared_ptr<const MappedFile> MappedFile::made(const std::string &what, const FileFiller &fill)
{
	const char *tmp = std::getenv("TMPDIR");
	const std::string folder = tmp && *tmp ? tmp : "/tmp";
	// A file size limit (ulimit -f) fails the write, as for every output.
	::signal(SIGXFSZ, SIG_IGN);
	const int fd = unnamedFile(folder);
	if (fd < 0)
		throw ToolError(what + ": cannot make a temporary file in " + shown(folder) + " (" +
		                reason() + ")");
	struct Closed {
		int fd;
		~Closed() { ::close(fd); }
	} closed{fd};
	constexpr std::size_t BLOCK = 64 * 1024;
	// Blocks of zeros are left as holes: the file's offset is moved past
	// them before the next block that is written.
	std::size_t size = 0;
	std::size_t written = 0;
	fill([&](std::span<const uint8_t> piece) {
		for (std::size_t at = 0; at < piece.size(); at += BLOCK) {
			const std::size_t n = std::min(BLOCK, piece.size() - at);
			const uint8_t *block = piece.data() + at;
			if (std::any_of(block, block + n, [](uint8_t b) { return b != 0; })) {
				if ((written != size && ::lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) ||
				    !writeAll(fd, block, n))
					throw ToolError(what + ": cannot write it to a temporary file in " +
					                shown(folder) + " (" + reason() + ")");
				written = size + n;
			}
			size += n;
		}
	});
	if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
		throw ToolError(what + ": cannot write it to a temporary file in " + shown(folder) + " (" +
		                reason() + ")");
	return mapped(fd, size, what + ": cannot read back its temporary file");
}

void MappedFile::forget(std::size_t from, std::size_t n) const
{
	if (!mapping_ || from >= size_)
		return;
	const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
	const std::size_t begin = (from + page - 1) / page * page;
	const std::size_t end = std::min(from + n, size_) / page * page;
	if (begin < end)
		::madvise(static_cast<uint8_t *>(mapping_) + begin, end - begin, MADV_DONTNEED);
}

MappedFile::~MappedFile()
{
	if (mapping_)
		::munmap(mapping_, size_);
}

} // namespace placard
