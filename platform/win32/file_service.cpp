// The file service on Windows: reads the program's own .exe by absolute
// position, so that a seek past the end is simply a position where reads
// find nothing. Paths are UTF-8 outside and UTF-16 towards Windows.
#include "platform/private/file_service.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/win32/private/wide_text.h"

namespace placard {

FileService::FileService(ProgramImage image) : image_(std::move(image))
{
}

FileService::~FileService()
{
	closeFile();
}

std::string FileService::programPath() const
{
	if (!image_.path.empty())
		return image_.path;
	return toUtf8(modulePath());
}

void FileService::openFile(const std::string &path)
{
	closeFile();
	if (image_.bytes) {
		source_ = Source::Memory;
		return;
	}
	const std::wstring wide = toWide(path);
	if (wide.empty())
		return;
	// Shared for reading, so that a second copy of the announcement can run
	// and a virus scanner may look at it meanwhile.
	HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
	                          FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		return;
	handle_ = file;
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
		// A read at an explicit offset, as pread reads: the handle's own
		// file pointer plays no part.
		OVERLAPPED at{};
		const uint64_t offset = static_cast<uint64_t>(position_) + done;
		at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
		at.OffsetHigh = static_cast<DWORD>(offset >> 32);
		DWORD got = 0;
		if (!ReadFile(static_cast<HANDLE>(handle_), buffer + done, n - done, &got, &at)) {
			if (GetLastError() == ERROR_HANDLE_EOF)
				break;
			return 0; // a read error delivers nothing, as at the end of the file
		}
		if (got == 0)
			break;
		done += got;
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
	if (handle_ != nullptr)
		CloseHandle(static_cast<HANDLE>(handle_));
	handle_ = nullptr;
	source_ = Source::None;
	position_ = 0;
}

} // namespace placard
