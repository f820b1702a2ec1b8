// The file service's side in a web page: the program's own file is the
// bytes that the page hands over (its image), and there is no disk to read.
#include "pc/private/file_service.h"

namespace placard {

std::string FileService::programPath() const
{
	return image_.path;
}

bool FileService::openDisk(const std::string &)
{
	return false;
}

int64_t FileService::readDisk(uint8_t *, uint32_t, uint64_t)
{
	return -1;
}

void FileService::closeDisk()
{
}

} // namespace placard
