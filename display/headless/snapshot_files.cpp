// The file operations of the snapshot folder, through POSIX calls (not
// std::filesystem, which would bring some 30 KB into every player).
#include "display/headless/private/snapshot_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace placard::snapshot_files {

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string &path)
{
	struct stat s {};
	return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// What a dangling link points at; nothing when `path` is no dangling link.
std::optional<std::string> danglingTarget(const std::string &path)
{
	struct stat s {};
	// lstat looks at the link itself and stat at what it points to; a link that passes the first
	// and fails the second is the case wanted.
	if (::lstat(path.c_str(), &s) != 0 || !S_ISLNK(s.st_mode) || ::stat(path.c_str(), &s) == 0)
		return std::nullopt;
	std::string target(4096, '\0');
	const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
	// readlink writes no terminator, so its return value sets the length. If it fails, the target
	// is an empty string, still distinct from nullopt.
	target.resize(n > 0 ? static_cast<size_t>(n) : 0);
	return target;
}

} // namespace

std::string join(const std::string &folder, const std::string &name)
{
	// An empty folder gives a path relative to the current directory, and "/" gives "/name"
	// without a doubled separator.
	if (folder.empty() || folder.back() == '/')
		return folder + name;
	return folder + '/' + name;
}

std::optional<std::string> makeFolder(const std::string &folder, const std::string &where)
{
	// Checked first because mkdir on such a link reports EEXIST, which would end below as a plain
	// "not a directory" message.
	if (const auto target = danglingTarget(folder))
		return where + ": cannot create it: it is a symbolic link to " + *target +
		       ", which does not exist";
	struct stat s {};
	if (::stat(folder.c_str(), &s) == 0 && !S_ISDIR(s.st_mode))
		return where + ": cannot create it: a file of that name is in the way";
	// Each parent in turn, from the top; one that is there already is fine
	// as long as it is a folder.
	for (size_t end = 1; end <= folder.size(); ++end) {
		// Stops at each separator and at the end: "/tmp/x" tries "/tmp", then "/tmp/x". The size
		// test comes first and keeps folder[end] in range.
		if (end < folder.size() && folder[end] != '/')
			continue;
		const std::string part = folder.substr(0, end);
		// A part ending in a slash comes from a doubled or trailing separator, and the same folder
		// was handled one step earlier.
		if (part.back() == '/' || ::mkdir(part.c_str(), 0777) == 0)
			continue;
		// Kept because the stat inside isFolder may overwrite errno.
		const int error = errno;
		if (error == EEXIST && isFolder(part))
			continue;
		return where + ": cannot create it: " + std::strerror(error == EEXIST ? ENOTDIR : error);
	}
	return std::nullopt;
}

// Names are appended without clearing the vector, in whatever order the system gives them.
std::optional<std::string> listFolder(const std::string &folder, const std::string &where,
                                      std::vector<std::string> &names)
{
	DIR *dir = ::opendir(folder.c_str());
	if (dir == nullptr)
		return where + ": cannot read it: " + std::strerror(errno);
	// readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
	// them apart.
	errno = 0;
	while (const dirent *entry = ::readdir(dir)) {
		const std::string name = entry->d_name;
		if (name != "." && name != "..")
			names.push_back(name);
	}
	const int error = errno;
	::closedir(dir);
	if (error != 0)
		return where + ": cannot read it: " + std::strerror(error);
	return std::nullopt;
}

void removeFile(const std::string &path)
{
	::unlink(path.c_str());
}

std::optional<std::string> writeWhole(const std::string &path, const std::string &bytes)
{
	std::FILE *file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return "cannot create " + path + ": " + std::strerror(errno);
	const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	const int writeErrno = errno;
	// Buffered bytes may only reach the file here, so a full disk can show up at the close
	// although fwrite succeeded.
	const bool closed = std::fclose(file) == 0;
	if (!written || !closed) {
		// Built before the remove, which may change errno. A failed fwrite takes precedence over a
		// failed close.
		const std::string message =
		    "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
		std::remove(path.c_str());
		return message;
	}
	return std::nullopt;
}

std::optional<std::string> moveIntoPlace(const std::string &from, const std::string &to)
{
	// rename replaces an existing target in one step, so a reader sees either the old file or the
	// new one. Both paths must be on the same file system.
	if (std::rename(from.c_str(), to.c_str()) != 0) {
		const int error = errno;
		::unlink(from.c_str());
		return "cannot rename " + from + " to " + to + ": " + std::strerror(error);
	}
	return std::nullopt;
}

} // namespace placard::snapshot_files
