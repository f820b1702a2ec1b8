// The program's own file, read from the disk or from memory, with DOS's
// habit of never reporting a failure.
#pragma once

#include <array>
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

	// Bytes that one read from the disk fetches for the reads of fewer bytes
	// (the Package's header comes one byte at a time).
	static constexpr uint32_t READ_AHEAD_BYTES = 512;

	// The system's side (posix_file_service.cpp, win32/file_service.cpp).
	// Opens the file on the disk; true when it is open. Sets diskSize_.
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
	// The open file's size where the system says it (a regular file; the
	// running program's own file cannot change while it runs), else -1.
	// Reads then stop at the end without asking the system again.
	int64_t diskSize_ = -1;
	// A read ahead from the disk, as an operating system's cache would keep
	// it: the bytes of the file from aheadStart_ on.
	std::array<uint8_t, READ_AHEAD_BYTES> ahead_{};
	uint64_t aheadStart_ = 0;
	uint32_t aheadCount_ = 0;
};

} // namespace placard
