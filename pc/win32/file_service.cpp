// The file service's side on Windows: finds the program's own .exe and
// reads it at absolute positions. Paths are UTF-8 outside and UTF-16
// towards Windows.
#include "pc/private/file_service.h"

#include <windows.h>

#include "pc/wide_text.h"

namespace placard {

std::string FileService::programPath() const
{
	if (!image_.path.empty())
		return image_.path;
	return toUtf8(modulePath());
}

bool FileService::openDisk(const std::string &path)
{
	const std::wstring wide = toWide(path);
	if (wide.empty())
		return false;
	// Shared for reading, so that a second copy of the announcement can run
	// and a virus scanner may look at it meanwhile.
	HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
	                          FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		return false;
	handle_ = file;
	LARGE_INTEGER size{};
	if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size))
		diskSize_ = size.QuadPart;
	return true;
}

int64_t FileService::readDisk(uint8_t *buffer, uint32_t n, uint64_t offset)
{
	// A read at an explicit offset, as pread reads: the handle's own file
	// pointer plays no part.
	OVERLAPPED at{};
	at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
	at.OffsetHigh = static_cast<DWORD>(offset >> 32);
	DWORD got = 0;
	if (!ReadFile(static_cast<HANDLE>(handle_), buffer, n, &got, &at))
		return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
	return got;
}

void FileService::closeDisk()
{
	if (handle_ != nullptr)
		CloseHandle(static_cast<HANDLE>(handle_));
	handle_ = nullptr;
}

} // namespace placard
