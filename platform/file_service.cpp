// The file service: reads the program's own file by absolute position, so
// that a seek past the end is simply a position where reads find nothing.
#include "platform/private/file_service.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace placard {

FileService::FileService(ProgramImage image) : image_(std::move(image))
{
}

FileService::~FileService()
{
	closeFile();
}

std::string findOwnFile(const char *procLink, const char *startedBy, std::string &why)
{
	std::array<char, 4096> buf{};
	const ssize_t n = ::readlink(procLink, buf.data(), buf.size() - 1);
	if (n > 0)
		return std::string(buf.data(), static_cast<size_t>(n));
	why = std::string(procLink) + " cannot be read (" + std::strerror(errno) + ")";
	// No /proc (a bare chroot, some sandboxes): the path the program was
	// started by, which names the same file from the same folder.
	if (startedBy == nullptr || *startedBy == '\0') {
		why += ", and the system gave no path that the program was started by";
		return std::string();
	}
	if (::access(startedBy, R_OK) != 0) {
		why += ", nor can the path it was started by, " + std::string(startedBy) + " (" +
		       std::strerror(errno) + ")";
		return std::string();
	}
	why.clear();
	return startedBy;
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

void FileService::openFile(const std::string &path)
{
	closeFile();
	if (image_.bytes) {
		source_ = Source::Memory;
		return;
	}
	fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd_ >= 0)
		source_ = Source::Disk;
}

void FileService::seekFile(uint32_t offset)
{
	if (source_ != Source::None)
		position_ = offset;
}

uint32_t FileService::blockRead(uint8_t *buffer, uint32_t n)
{
	if (source_ == Source::None || !buffer)
		return 0;
	// Positions are 32 bits: nothing lies beyond the last one.
	n = std::min(n, UINT32_MAX - position_);
	if (source_ == Source::Memory) {
		const std::vector<uint8_t> &bytes = *image_.bytes;
		if (position_ >= bytes.size())
			return 0;
		const uint32_t count = static_cast<uint32_t>(std::min<size_t>(n, bytes.size() - position_));
		std::memcpy(buffer, bytes.data() + position_, count);
		position_ += count;
		return count;
	}
	uint32_t done = 0;
	while (done < n) {
		const ssize_t got =
		    ::pread(fd_, buffer + done, n - done, static_cast<off_t>(position_) + done);
		if (got < 0) {
			if (errno == EINTR)
				continue;
			return 0; // a read error delivers nothing, as at the end of the file
		}
		if (got == 0)
			break;
		done += static_cast<uint32_t>(got);
	}
	position_ += done;
	return done;
}

uint32_t FileService::filePosition() const
{
	return source_ == Source::None ? 0 : position_;
}

void FileService::closeFile()
{
	if (fd_ >= 0)
		::close(fd_);
	fd_ = -1;
	source_ = Source::None;
	position_ = 0;
}

} // namespace placard
