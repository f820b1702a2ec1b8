// The program's own file, read from the disk or from memory, with DOS's
// habit of never reporting a failure.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace placard {

// Where the running program's own file is: `startedBy`, the path it was
// started by, when that can be read (made absolute), else the link
// `procLink` (/proc/self/exe). Empty, with `why` saying what failed, when
// neither works.
std::string findOwnFile(const char *procLink, const char *startedBy, std::string &why);

class FileService {
public:
	explicit FileService(ProgramImage image);
	~FileService();
	FileService(const FileService &) = delete;
	FileService &operator=(const FileService &) = delete;

	std::string programPath() const;
	void openFile(const std::string &path);
	void seekFile(uint32_t offset);
	uint32_t blockRead(uint8_t *buffer, uint32_t n);
	uint32_t filePosition() const;
	void closeFile();

private:
	enum class Source { None, Disk, Memory };

	// The system's side (posix_file_service.cpp, win32/file_service.cpp).
	// Opens the file on the disk; true when it is open.
	bool openDisk(const std::string &path);
	// One read of the open file at `offset` into `buffer`, of at most `n`
	// bytes: how many it read, 0 at the end of the file, -1 on an error.
	int64_t readDisk(uint8_t *buffer, uint32_t n, uint64_t offset);
	void closeDisk();

	ProgramImage image_;
	Source source_ = Source::None;
#ifdef _WIN32
	void *handle_ = nullptr; // the open file's HANDLE
#else
	int fd_ = -1;
#endif
	uint32_t position_ = 0;
};

} // namespace placard
