// Reading and writing whole files, and finding the player.
#include "tool/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/tool_error.h"

#ifndef PLACARD_LIBEXEC_RELATIVE
// Taken from the folder of the running program, so an installed tree can be moved as a whole.
#define PLACARD_LIBEXEC_RELATIVE "../libexec/placard"
#endif
#ifndef PLACARD_LIBEXEC_FULL
// The last place findPlayer tries, and the only one left when the program's own path cannot be
// read.
#define PLACARD_LIBEXEC_FULL "/usr/local/libexec/placard"
#endif

namespace fs = std::filesystem;

namespace placard {

namespace {

constexpr const char *PLAYER_NAME = "placard-player";

// Reads errno, so it has to be called before another system call can change it.
std::string reason()
{
	return std::strerror(errno);
}

bool writeAll(int fd, const uint8_t *data, std::size_t size)
{
	while (size > 0) {
		// write() may take fewer bytes than asked; the pointer and the count then move on by what
		// it took.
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

} // namespace

std::vector<uint8_t> readFileBytes(const std::string &path)
{
	std::error_code ec;
	// Asked first because opening a folder for reading can succeed on Linux and fail only at the
	// read.
	if (fs::is_directory(path, ec))
		throw ToolError(path + ": is a folder, not a file");
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw ToolError(path + ": cannot open the file (" + reason() + ")");
	std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
	                           std::istreambuf_iterator<char>());
	if (in.bad())
		throw ToolError(path + ": cannot read the file");
	return bytes;
}

std::string readTextFile(const std::string &path)
{
	const std::vector<uint8_t> bytes = readFileBytes(path);
	return std::string(bytes.begin(), bytes.end());
}

void checkOutputFree(const std::string &path, bool force)
{
	std::error_code ec;
	// Does not follow a link, so a link whose target is gone still counts as something standing at
	// `path`.
	const fs::file_status status = fs::symlink_status(path, ec);
	if (!fs::exists(status))
		return;
	// Comes before the test of `force`, which therefore never lets a folder be replaced.
	if (fs::is_directory(status))
		throw ToolError(path + ": is a folder; the output must be a file");
	if (!force)
		throw ToolError(path + ": exists already (--force replaces it)");
}

void writeFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes,
                         bool executable, bool force)
{
	checkOutputFree(path, force);
	fs::path target(path);
	fs::path folder = target.parent_path();
	if (folder.empty())
		folder = ".";
	// In the target's own folder, because rename() cannot cross file systems. For "out/a.com" the
	// template is "out/.a.com.XXXXXX", whose X's mkstemp fills in.
	std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
	const int fd = ::mkstemp(temp.data());
	if (fd < 0)
		throw ToolError(path + ": cannot write in " + folder.string() + " (" + reason() + ")");
	bool ok = writeAll(fd, bytes.data(), bytes.size());
	// mkstemp makes the file 0600; an output gets the usual permissions.
	const mode_t mask = ::umask(0);
	::umask(mask);
	// fchmod ignores the umask, so it is applied by hand: 0755 under a umask of 027 gives 0750.
	ok = ok && ::fchmod(fd, (executable ? 0755 : 0644) & ~mask) == 0;
	// close() stands first so that the descriptor is closed even when an earlier step failed; its
	// own error counts too.
	ok = ::close(fd) == 0 && ok;
	// Kept now, as the unlink below may change errno.
	std::string why = ok ? std::string() : reason();
	if (ok) {
		// Checked again: the file may have appeared meanwhile.
		try {
			checkOutputFree(path, force);
		} catch (...) {
			::unlink(temp.c_str());
			throw;
		}
		// Replaces an existing file in one step: a reader opens either the old file or the
		// complete new one.
		ok = ::rename(temp.c_str(), path.c_str()) == 0;
		if (!ok)
			why = reason();
	}
	if (!ok) {
		::unlink(temp.c_str());
		throw ToolError(path + ": cannot write the file (" + why + ")");
	}
}

void writeTextAtomically(const std::string &path, const std::string &text, bool force)
{
	writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()), false, force);
}

// Relies on Linux's /proc; where the link cannot be read the result is empty, and findPlayer skips
// the places beside the program.
std::string ownExecutablePath()
{
	std::error_code ec;
	const fs::path self = fs::read_symlink("/proc/self/exe", ec);
	return ec ? std::string() : self.string();
}

std::string findPlayer(const std::optional<std::string> &override)
{
	std::error_code ec;
	// A player named by the caller is final: when it is missing, the search below is not tried
	// instead.
	if (override) {
		if (!fs::is_regular_file(*override, ec))
			throw ToolError(*override +
			                ": no player there (--player names the placard-player file)");
		return *override;
	}
	// In order of preference, as the first regular file found is taken.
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
		// For a program in /usr/local/bin the default relative place is shown as
		// /usr/local/libexec/placard/placard-player, without the "..".
		if (fs::is_regular_file(c, ec))
			return c.lexically_normal().string();
		looked += "\n  " + c.lexically_normal().string();
	}
	throw ToolError("cannot find the player " + std::string(PLAYER_NAME) + "; looked in:" + looked +
	                "\n(--player PATH names it)");
}

} // namespace placard
