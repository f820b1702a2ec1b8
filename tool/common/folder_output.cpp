// The files of one output folder, written together: all of them or none
// (see files.h).
#include "tool/common/files.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/common/names.h"
#include "tool/common/private/file_system.h"
#include "tool/common/tool_error.h"

namespace fs = std::filesystem;

namespace placard {

FolderOutput::FolderOutput(const std::string &folder, bool force, std::vector<std::string> inputs)
    : folder_(folder), force_(force), inputs_(std::move(inputs))
{
	struct stat st {};
	if (::stat(folder.c_str(), &st) == 0) {
		if (!S_ISDIR(st.st_mode))
			throw ToolError(shown(folder) + ": is " + nodeKind(st.st_mode) + ", not a folder");
		return;
	}
	if (errno != ENOENT)
		throw ToolError(shown(folder) + ": cannot look at the folder (" + reason() + ")");
	struct stat link {};
	if (::lstat(folder.c_str(), &link) == 0)
		throw ToolError(shown(folder) + ": is a symbolic link to nothing, not a folder");
	const fs::path target = fs::path(folder).lexically_normal();
	const fs::path parent =
	    folderOf(target.has_filename() ? target.string() : target.parent_path().string());
	const std::string name = target.has_filename() ? target.filename().string()
	                                               : target.parent_path().filename().string();
	std::error_code ec;
	fs::create_directories(parent, ec); // as `mkdir -p` would, for the folders above it
	std::string temp = (parent / ("." + name + ".XXXXXX")).string();
	SignalsBlocked blocked;
	if (::mkdtemp(temp.data()) == nullptr)
		throw ToolError(shown(folder) + ": cannot make the folder (" + reason() + ")");
	tempFolder_ = temp;
	slots_.push_back(listTemp(tempFolder_, true));
	// mkdtemp makes the folder for its owner alone; the folder that takes
	// its name is as any other the user makes, by the umask.
	const mode_t mask = ::umask(0);
	::umask(mask);
	::chmod(tempFolder_.c_str(), 0777 & ~mask);
}

FolderOutput::~FolderOutput()
{
	if (committed_)
		return;
	for (const Staged &s : staged_)
		::unlink(s.temp.c_str());
	if (!tempFolder_.empty())
		::rmdir(tempFolder_.c_str());
	for (const int slot : slots_)
		unlistTemp(slot);
}

void FolderOutput::check(const std::string &name) const
{
	if (tempFolder_.empty())
		checkOutput((fs::path(folder_) / name).string(), force_, inputs_);
}

void FolderOutput::add(const std::string &name, std::span<const uint8_t> bytes)
{
	check(name);
	const std::string path = (fs::path(folder_) / name).string();
	std::string temp;
	if (tempFolder_.empty()) {
		temp = (fs::path(folder_) / ("." + name + ".XXXXXX")).string();
		SignalsBlocked blocked;
		const int fd = ::mkstemp(temp.data());
		if (fd < 0)
			throw ToolError(shown(path) + ": cannot write the file (" + reason() + ")");
		::close(fd);
	} else {
		temp = (fs::path(tempFolder_) / name).string();
	}
	staged_.push_back({name, temp});
	slots_.push_back(listTemp(temp, false));
	const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	bool ok = fd >= 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
	const int error = errno;
	if (fd >= 0)
		ok = ::close(fd) == 0 && ok;
	if (!ok)
		throw ToolError(shown(path) + ": cannot write the file (" + reason(error) + ")");
	if (tempFolder_.empty()) {
		const mode_t mask = ::umask(0);
		::umask(mask);
		::chmod(temp.c_str(), 0644 & ~mask);
	}
}

void FolderOutput::commit()
{
	if (!tempFolder_.empty()) {
		const fs::path target = fs::path(folder_);
		syncFolder(tempFolder_);
		if (renameNoReplace(tempFolder_.c_str(), folder_.c_str()) != 0) {
			// Without RENAME_NOREPLACE a rename still refuses to replace
			// a folder that is not empty, and a file.
			if ((errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) ||
			    ::rename(tempFolder_.c_str(), folder_.c_str()) != 0)
				throw ToolError(shown(folder_) + ": cannot make the folder (" +
				                (errno == EEXIST || errno == ENOTEMPTY
				                     ? std::string("it appeared meanwhile")
				                     : reason()) +
				                ")");
		}
		syncFolder(folderOf(target.lexically_normal().string()));
	} else {
		for (const Staged &s : staged_)
			check(s.name);
		std::size_t moved = 0;
		try {
			for (; moved < staged_.size(); ++moved)
				moveIntoPlace(staged_[moved].temp,
				              (fs::path(folder_) / staged_[moved].name).string(), force_);
		} catch (...) {
			// Without --force the files moved so far are new ones of this
			// run: taken away again, the folder is as it was. (With it they
			// took the place of earlier files, which cannot come back.)
			if (!force_)
				for (std::size_t i = 0; i < moved; ++i)
					::unlink((fs::path(folder_) / staged_[i].name).c_str());
			throw;
		}
		syncFolder(folder_);
	}
	committed_ = true;
	for (const int slot : slots_)
		unlistTemp(slot);
}

} // namespace placard
