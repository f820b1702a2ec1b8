// The file operations of the snapshot folder, through std::filesystem and
// the C library.
#include "display/headless/private/snapshot_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace placard::snapshot_files {

// Creates, lists, fills and clears the snapshot folder through std::filesystem and C stdio. The
// functions share no state; those that return an optional give a message when something failed and
// nullopt otherwise, while removeFile reports nothing. A new file goes first through writeWhole
// under a temporary name and then through moveIntoPlace to its final one, so a reader of the final
// name does not meet a half-written file.
std::string join(const std::string &folder, const std::string &name)
{
	return (std::filesystem::path(folder) / name).string();
}

std::optional<std::string> makeFolder(const std::string &folder, const std::string &where)
{
	std::error_code error;
	// symlink_status looks at the link itself while exists follows it, so the pair holds only for
	// a link whose target is missing. The check below goes by exists and would not notice such a
	// link.
	if (std::filesystem::is_symlink(std::filesystem::symlink_status(folder, error)) &&
	    !std::filesystem::exists(folder, error))
		return where + ": cannot create it: it is a symbolic link to " +
		       std::filesystem::read_symlink(folder, error).string() + ", which does not exist";
	if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
		return where + ": cannot create it: a file of that name is in the way";
	// A folder that is already there makes this return false without an error, so the outcome is
	// read from error and not from the return value.
	std::filesystem::create_directories(folder, error);
	if (error)
		return where + ": cannot create it: " + error.message();
	return std::nullopt;
}

std::optional<std::string> listFolder(const std::string &folder, const std::string &where,
                                      std::vector<std::string> &names)
{
	std::error_code error;
	for (const auto &entry : std::filesystem::directory_iterator(folder, error))
		names.push_back(entry.path().filename().string());
	if (error)
		return where + ": cannot read it: " + error.message();
	return std::nullopt;
}

void removeFile(const std::string &path)
{
	std::error_code ignored;
	std::filesystem::remove(path, ignored);
}

std::optional<std::string> writeWhole(const std::string &path, const std::string &bytes)
{
	std::FILE *file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return "cannot create " + path + ": " + std::strerror(errno);
	const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	// fclose may change errno, so the value left by fwrite is kept first. The close counts as part
	// of the write, because buffered bytes may reach the file only then.
	const int writeErrno = errno;
	const bool closed = std::fclose(file) == 0;
	if (!written || !closed) {
		// Put together before std::remove, which may change errno as well.
		const std::string message =
		    "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
		std::remove(path.c_str());
		return message;
	}
	return std::nullopt;
}

std::optional<std::string> moveIntoPlace(const std::string &from, const std::string &to)
{
	std::error_code error;
	std::filesystem::rename(from, to, error);
	if (error) {
		std::filesystem::remove(from, error);
		return "cannot rename " + from + " to " + to + ": " + error.message();
	}
	return std::nullopt;
}

} // namespace placard::snapshot_files
