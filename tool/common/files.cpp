// Writing outputs that never destroy, and finding the player. (Inputs are
// read in file_reading.cpp; the folders of many files are in
// folder_output.cpp and scratch_folder.cpp.)
//
// An output is written to an unnamed file in its folder (O_TMPFILE), flushed
// to the disk and given its name in one step: linkat(2), which fails when
// anything stands there by then, or with --force a link to a temporary name
// and rename(2) over the old file. Killed before that, even by SIGKILL, it
// leaves nothing. Where the file system has no unnamed files the output is
// written to a temporary file beside it and moved into place:
// rename(2) with --force, else renameat2(RENAME_NOREPLACE) (link(2) and
// unlink(2) where the file system lacks it). Temporary files are listed in
// a table that the handlers of SIGINT, SIGTERM and SIGHUP empty before the
// signal ends the program; SIGXFSZ (a file size limit, ulimit -f) is
// ignored, so that the write fails with EFBIG and the error is reported as
// any other. A temporary file that a SIGKILL left is removed by the next
// write of the same output once it is a day old.
#include "tool/common/files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/common/names.h"
#include "tool/common/private/file_system.h"
#include "tool/common/tool_error.h"

#ifndef PLACARD_LIBEXEC_RELATIVE
#define PLACARD_LIBEXEC_RELATIVE "../libexec/placard"
#endif
#ifndef PLACARD_LIBEXEC_FULL
#define PLACARD_LIBEXEC_FULL "/usr/local/libexec/placard"
#endif

namespace fs = std::filesystem;

namespace placard {

namespace {

constexpr const char *PLAYER_NAME = "placard-player";

// The temporary files and folders of the writes under way, for the signal
// handlers. A handler can only reach static storage; the table holds plain
// characters, so that emptying it is async-signal-safe.
struct TempTable {
	static constexpr std::size_t SLOTS = 8;
	std::array<std::array<char, PATH_MAX>, SLOTS> paths{};
	std::array<volatile sig_atomic_t, SLOTS> isFolder{};
	std::array<volatile sig_atomic_t, SLOTS> used{};
};
TempTable tempTable;

extern "C" void removeTempsAndDie(int signal)
{
	for (std::size_t i = 0; i < TempTable::SLOTS; ++i)
		if (tempTable.used[i] && !tempTable.isFolder[i])
			::unlink(tempTable.paths[i].data());
	for (std::size_t i = 0; i < TempTable::SLOTS; ++i)
		if (tempTable.used[i] && tempTable.isFolder[i])
			::rmdir(tempTable.paths[i].data());
	::signal(signal, SIG_DFL);
	::raise(signal);
}

void installCleanupHandlers()
{
	static bool installed = false;
	if (installed)
		return;
	installed = true;
	// Past a file size limit a write then fails with EFBIG, which is
	// reported and cleaned up as any failed write, instead of the signal
	// ending the program silently with the temporary file left behind.
	::signal(SIGXFSZ, SIG_IGN);
	for (const int s : CLEANUP_SIGNALS) {
		struct sigaction old {};
		sigaction(s, nullptr, &old);
		if (old.sa_handler == SIG_IGN)
			continue; // started ignoring it (nohup): keep it so
		struct sigaction sa {};
		sa.sa_handler = removeTempsAndDie;
		sigemptyset(&sa.sa_mask);
		for (const int other : CLEANUP_SIGNALS)
			sigaddset(&sa.sa_mask, other);
		sigaction(s, &sa, nullptr);
	}
}

} // namespace

std::string reason(int error)
{
	return std::strerror(error);
}

const char *nodeKind(mode_t mode)
{
	if (S_ISDIR(mode))
		return "a folder";
	if (S_ISCHR(mode))
		return "a character device";
	if (S_ISBLK(mode))
		return "a block device";
	if (S_ISFIFO(mode))
		return "a FIFO";
	if (S_ISSOCK(mode))
		return "a socket";
	return "not a regular file";
}

bool writeAll(int fd, const uint8_t *data, std::size_t size)
{
	while (size > 0) {
		const ssize_t n = ::write(fd, data, size);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		data += n;
		size -= static_cast<std::size_t>(n);
	}
	return true;
}

fs::path folderOf(const std::string &path)
{
	const fs::path folder = fs::path(path).parent_path();
	return folder.empty() ? fs::path(".") : folder;
}

void syncFolder(const fs::path &folder)
{
	const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return;
	::fsync(fd);
	::close(fd);
}

int listTemp(const std::string &path, bool folder)
{
	SignalsBlocked blocked;
	installCleanupHandlers();
	if (path.size() >= PATH_MAX)
		return -1;
	for (std::size_t i = 0; i < TempTable::SLOTS; ++i)
		if (!tempTable.used[i]) {
			std::memcpy(tempTable.paths[i].data(), path.c_str(), path.size() + 1);
			tempTable.isFolder[i] = folder;
			tempTable.used[i] = 1;
			return static_cast<int>(i);
		}
	return -1;
}

void unlistTemp(int slot)
{
	if (slot < 0)
		return;
	SignalsBlocked blocked;
	tempTable.used[static_cast<std::size_t>(slot)] = 0;
}

int renameNoReplace(const char *from, const char *to)
{
#ifdef RENAME_NOREPLACE
	return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
	(void)from, (void)to;
	errno = ENOSYS;
	return -1;
#endif
}

void moveIntoPlace(const std::string &temp, const std::string &path, bool force)
{
	const auto exists = [&] {
		return ToolError(shown(path) + ": exists already (--force replaces it)");
	};
	if (force) {
		if (::rename(temp.c_str(), path.c_str()) != 0)
			throw ToolError(shown(path) + ": cannot write the file (" + reason() + ")");
		return;
	}
	if (renameNoReplace(temp.c_str(), path.c_str()) == 0)
		return;
	if (errno == EEXIST)
		throw exists();
	if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
		throw ToolError(shown(path) + ": cannot write the file (" + reason() + ")");
	// No RENAME_NOREPLACE here: a new name for the file fails as well when
	// the path exists.
	if (::link(temp.c_str(), path.c_str()) == 0) {
		::unlink(temp.c_str());
		return;
	}
	if (errno == EEXIST)
		throw exists();
	if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
		throw ToolError(shown(path) + ": cannot write the file (" + reason() + ")");
	// Nor hard links (FAT and the like): claim the name with an empty file
	// that only this run can have made, then replace it.
	const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0)
		throw errno == EEXIST
		    ? exists()
		    : ToolError(shown(path) + ": cannot write the file (" + reason() + ")");
	::close(fd);
	if (::rename(temp.c_str(), path.c_str()) != 0) {
		const int error = errno;
		::unlink(path.c_str());
		throw ToolError(shown(path) + ": cannot write the file (" + reason(error) + ")");
	}
}

namespace {

ToolError writeError(const std::string &path, int error = errno)
{
	return ToolError(shown(path) + ": cannot write the file (" + reason(error) +
	                 (error == EFBIG ? "; the file size limit, ulimit -f, was reached" : "") + ")");
}

// The output's bytes into `fd`, its mode set and flushed to the disk.
void fillFile(int fd, const std::string &path, const FileFiller &filler, mode_t mode)
{
	filler([&](std::span<const uint8_t> bytes) {
		if (!writeAll(fd, bytes.data(), bytes.size()))
			throw writeError(path);
	});
	const mode_t mask = ::umask(0);
	::umask(mask);
	if (::fchmod(fd, mode & ~mask) != 0 || ::fsync(fd) != 0)
		throw writeError(path);
}

// Temporary files of an output that a SIGKILL or a power cut left beside
// it (".NAME.XXXXXX"), ours and older than a day, go when it is next
// written: no run of placard takes a day to write a file.
void removeStaleTemps(const std::string &path, const fs::path &where)
{
	const std::string prefix = "." + fs::path(path).filename().string() + ".";
	std::error_code ec;
	fs::directory_iterator it(where, ec);
	if (ec)
		return;
	const time_t dayAgo = ::time(nullptr) - 24 * 60 * 60;
	for (const fs::directory_entry &e : it) {
		const std::string name = e.path().filename().string();
		if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
		    !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
		                 [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
			continue;
		struct stat st {};
		if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
		    st.st_mtime < dayAgo)
			::unlink(e.path().c_str());
	}
}

// A temporary file beside `path`, removed unless released.
class TempFile {
public:
	TempFile(const std::string &path, const fs::path &where)
	{
		path_ = (where / ("." + fs::path(path).filename().string() + ".XXXXXX")).string();
		SignalsBlocked blocked;
		fd_ = ::mkstemp(path_.data());
		if (fd_ < 0)
			throw ToolError(shown(path) + ": cannot write in " + where.string() + " (" + reason() +
			                ")");
		slot_ = listTemp(path_, false);
	}
	~TempFile()
	{
		if (fd_ >= 0)
			::close(fd_);
		if (!released_)
			::unlink(path_.c_str());
		unlistTemp(slot_);
	}
	TempFile(const TempFile &) = delete;
	TempFile &operator=(const TempFile &) = delete;

	// Writes, sets the mode and flushes to the disk; throws ToolError.
	void fill(const std::string &path, const FileFiller &filler, mode_t mode)
	{
		fillFile(fd_, path, filler, mode);
		const int status = ::close(fd_);
		fd_ = -1;
		if (status != 0)
			throw writeError(path);
	}
	const std::string &path() const { return path_; }
	void release() { released_ = true; }

private:
	std::string path_;
	int fd_ = -1;
	int slot_ = -1;
	bool released_ = false;
};

void checkSameFile(const std::string &path, const std::vector<std::string> &inputs)
{
	struct stat out {};
	if (::stat(path.c_str(), &out) != 0)
		return;
	for (const std::string &input : inputs) {
		struct stat in {};
		if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
			throw ToolError(shown(path) + ": is the same file as the input " + input +
			                "; the output must be another file");
	}
}

} // namespace

bool isStandardOutput(const std::string &path)
{
	return path == STANDARD_OUTPUT_NAME;
}

std::FILE *summaryStream(const std::string &output)
{
	return isStandardOutput(output) ? stderr : stdout;
}

void checkOutput(const std::string &path, bool force, const std::vector<std::string> &inputs)
{
	if (isStandardOutput(path)) {
		if (::isatty(STDOUT_FILENO) == 1)
			throw ToolError("-o -: standard output is a terminal; send it into a file or a "
			                "pipe, or give -o FILE");
		return;
	}
	struct stat st {};
	if (::lstat(path.c_str(), &st) != 0) {
		if (errno == ENOENT)
			return;
		throw ToolError(shown(path) + ": cannot look at the output (" + reason() + ")");
	}
	if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
		throw ToolError(shown(path) + ": is " + nodeKind(st.st_mode) +
		                "; the output must be a regular file");
	checkSameFile(path, inputs);
	if (!force)
		throw ToolError(shown(path) + ": exists already (--force replaces it)");
}

namespace {

// The unnamed file's way (see the head of the file); false when the file
// system has no unnamed files or cannot link one, and nothing was written.
bool writeUnnamed(const std::string &path, const FileFiller &fill, mode_t mode, bool force,
                  const std::vector<std::string> &inputs)
{
	const fs::path where = folderOf(path);
	const int fd = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	struct Closer {
		int fd;
		~Closer() { ::close(fd); }
	} closer{fd};
	fillFile(fd, path, fill, mode);
	checkOutput(path, force, inputs);
	const std::string self = "/proc/self/fd/" + std::to_string(fd);
	if (!force) {
		if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
			syncFolder(where);
			return true;
		}
		if (errno == EEXIST)
			throw ToolError(shown(path) + ": exists already (--force replaces it)");
		return false;
	}
	// A name of its own first, which rename then puts in the old file's place.
	for (int attempt = 0; attempt < 100; ++attempt) {
		std::string temp =
		    (where / ("." + fs::path(path).filename().string() + ".XXXXXX")).string();
		{
			// mkstemp's way of choosing a name that is free, without the file.
			const int probe = ::mkstemp(temp.data());
			if (probe < 0)
				return false;
			::close(probe);
			::unlink(temp.c_str());
		}
		SignalsBlocked blocked;
		if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
			if (errno == EEXIST)
				continue;
			return false;
		}
		const int slot = listTemp(temp, false);
		const bool moved = ::rename(temp.c_str(), path.c_str()) == 0;
		const int error = errno;
		if (!moved)
			::unlink(temp.c_str());
		unlistTemp(slot);
		if (!moved)
			throw ToolError(shown(path) + ": cannot write the file (" + reason(error) + ")");
		syncFolder(where);
		return true;
	}
	return false;
}

} // namespace

void writeFileAtomically(const std::string &path, std::span<const uint8_t> bytes, bool executable,
                         bool force, const std::vector<std::string> &inputs)
{
	writeFileAtomically(
	    path, [bytes](const ByteWriter &write) { write(bytes); }, executable, force, inputs);
}

void writeFileAtomically(const std::string &path, const FileFiller &fill, bool executable,
                         bool force, const std::vector<std::string> &inputs)
{
	checkOutput(path, force, inputs);
	if (isStandardOutput(path)) {
		std::fflush(stdout);
		fill([](std::span<const uint8_t> bytes) {
			if (!writeAll(STDOUT_FILENO, bytes.data(), bytes.size()))
				throw ToolError("-o -: cannot write to standard output (" + reason() + ")");
		});
		return;
	}
	{
		SignalsBlocked blocked;
		installCleanupHandlers();
	}
	const mode_t mode = executable ? 0755 : 0644;
	if (writeUnnamed(path, fill, mode, force, inputs))
		return;
	removeStaleTemps(path, folderOf(path));
	TempFile temp(path, folderOf(path));
	temp.fill(path, fill, mode);
	// Checked again just before the move: something may have appeared.
	checkOutput(path, force, inputs);
	moveIntoPlace(temp.path(), path, force);
	temp.release();
	syncFolder(folderOf(path));
}

std::string ownExecutablePath()
{
	std::error_code ec;
	const fs::path self = fs::read_symlink("/proc/self/exe", ec);
	return ec ? std::string() : self.string();
}

std::string findPlayer(const std::optional<std::string> &override)
{
	std::error_code ec;
	if (override) {
		if (!fs::is_regular_file(*override, ec))
			throw ToolError(*override +
			                ": no player there (--player names the placard-player file)");
		return *override;
	}
	std::vector<fs::path> candidates;
	const std::string self = ownExecutablePath();
	if (!self.empty()) {
		const fs::path dir = fs::path(self).parent_path();
		candidates.push_back(dir / PLAYER_NAME);
		candidates.push_back(dir / PLACARD_LIBEXEC_RELATIVE / PLAYER_NAME);
		candidates.push_back(dir / ".." / "player" / PLAYER_NAME);
	}
	candidates.push_back(fs::path(PLACARD_LIBEXEC_FULL) / PLAYER_NAME);
	std::string looked;
	for (const fs::path &c : candidates) {
		if (fs::is_regular_file(c, ec))
			return c.lexically_normal().string();
		looked += "\n  " + c.lexically_normal().string();
	}
	throw ToolError("cannot find the player " + std::string(PLAYER_NAME) + "; looked in:" + looked +
	                "\n(--player PATH names it)");
}

} // namespace placard
