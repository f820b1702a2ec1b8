// The file service's side on POSIX systems: finds the program's own file
// and reads it at absolute positions (pread).
#include "pc/private/file_service.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace placard {

std::string findOwnFile(const char *procLink, const char *startedBy, std::string &why)
{
	// The path that the program was started by names its file, as DOS's
	// did; it costs no look into /proc, whose first use in a process is
	// slow. A relative one is made absolute with the working folder, which
	// the program has not changed.
	int startedByErrno = 0;
	if (startedBy != nullptr && *startedBy != '\0') {
		if (::access(startedBy, R_OK) == 0) {
			if (*startedBy == '/')
				return startedBy;
			std::array<char, 4096> folder;
			if (::getcwd(folder.data(), folder.size()) != nullptr) {
				std::string_view relative = startedBy;
				while (relative.starts_with("./"))
					relative.remove_prefix(2);
				std::string path = folder.data();
				if (path.back() != '/')
					path += '/';
				path += relative;
				return path;
			}
		}
		startedByErrno = errno;
	}
	// Else the link to the running program's file (where the path was not
	// given, was a file descriptor's that is closed by now, or no longer
	// names a readable file).
	std::array<char, 4096> buf;
	const ssize_t n = ::readlink(procLink, buf.data(), buf.size() - 1);
	if (n > 0)
		return std::string(buf.data(), static_cast<size_t>(n));
	why = std::string(procLink) + " cannot be read (" + std::strerror(errno) + ")";
	if (startedBy == nullptr || *startedBy == '\0')
		why += ", and the system gave no path that the program was started by";
	else
		why += ", nor can the path it was started by, " + std::string(startedBy) + " (" +
		       std::strerror(startedByErrno) + ")";
	return std::string();
}

std::string FileService::programPath() const
{
	if (!image_.path.empty())
		return image_.path;
	std::string why;
	const std::string path =
	    findOwnFile("/proc/self/exe", reinterpret_cast<const char *>(::getauxval(AT_EXECFN)), why);
	// The program goes on to its report of a missing Package; this line
	// says why it found none.
	if (path.empty())
		std::fprintf(stderr, "placard: cannot find the program's own file: %s\n", why.c_str());
	return path;
}

bool FileService::openDisk(const std::string &path)
{
	fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	struct stat st {};
	if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
		diskSize_ = st.st_size;
	return fd_ >= 0;
}

int64_t FileService::readDisk(uint8_t *buffer, uint32_t n, uint64_t offset)
{
	for (;;) {
		const ssize_t got = ::pread(fd_, buffer, n, static_cast<off_t>(offset));
		if (got >= 0 || errno != EINTR)
			return got < 0 ? -1 : got;
	}
}

void FileService::closeDisk()
{
	if (fd_ >= 0)
		::close(fd_);
	fd_ = -1;
}

} // namespace placard
