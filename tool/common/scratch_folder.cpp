// The private folder for the temporary files of a run, and the removal of
// the ones that a run ended by SIGKILL left.
#include "tool/common/files.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/common/private/file_system.h"
#include "tool/common/tool_error.h"

namespace placard {

namespace {

constexpr const char *SCRATCH_PREFIX = "placard-";
// A folder this young may be one that its run has made and not yet locked.
constexpr time_t SCRATCH_GRACE_SECONDS = 10;

// Scratch folders of ours that a run ended by SIGKILL (or a power cut) left
// in `base`: each run holds a lock on its folder while it lives (and so
// does the ffmpeg it starts, which inherits it), so a folder that no one
// holds is left over. Its files, never anything but plain files of ours,
// go with it.
void removeStaleScratchFolders(const std::string &base)
{
	DIR *dir = ::opendir(base.c_str());
	if (!dir)
		return;
	const time_t young = ::time(nullptr) - SCRATCH_GRACE_SECONDS;
	while (const dirent *e = ::readdir(dir)) {
		const std::string name = e->d_name;
		if (name.size() != std::strlen(SCRATCH_PREFIX) + 6 || name.rfind(SCRATCH_PREFIX, 0) != 0)
			continue;
		const int fd =
		    ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		if (fd < 0)
			continue;
		struct stat st {};
		if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && st.st_mtime < young &&
		    ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
			if (DIR *inside = ::fdopendir(::dup(fd))) {
				while (const dirent *f = ::readdir(inside)) {
					struct stat entry {};
					if (::fstatat(fd, f->d_name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
					    S_ISREG(entry.st_mode) && entry.st_uid == ::getuid())
						::unlinkat(fd, f->d_name, 0);
				}
				::closedir(inside);
			}
			::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR);
		}
		::close(fd);
	}
	::closedir(dir);
}

} // namespace

ScratchFolder::ScratchFolder()
{
	const char *tmp = std::getenv("TMPDIR");
	const std::string base = tmp && *tmp ? tmp : "/tmp";
	removeStaleScratchFolders(base);
	std::string folder = base + "/" + SCRATCH_PREFIX + "XXXXXX";
	SignalsBlocked blocked;
	if (!::mkdtemp(folder.data()))
		throw ToolError(folder.substr(0, folder.size() - 6) +
		                "...: cannot make a temporary folder (" + reason() + ")");
	folder_ = folder;
	slots_.push_back(listTemp(folder_, true));
	// Held while the folder is in use; deliberately inherited by the
	// programs that the run starts, which write in it.
	lock_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
	if (lock_ >= 0)
		::flock(lock_, LOCK_SH);
}

ScratchFolder::~ScratchFolder()
{
	for (const std::string &f : files_)
		::unlink(f.c_str());
	::rmdir(folder_.c_str());
	for (const int slot : slots_)
		unlistTemp(slot);
	if (lock_ >= 0)
		::close(lock_);
}

std::string ScratchFolder::file(const std::string &name)
{
	std::string path = folder_ + "/" + name;
	files_.push_back(path);
	slots_.push_back(listTemp(path, false));
	return path;
}

} // namespace placard
