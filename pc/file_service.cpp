// The file service: reads the program's own file by absolute position, so
// that a seek past the end is simply a position where reads find nothing.
// The file on the disk is the system's (openDisk, readDisk, closeDisk).
#include "pc/private/file_service.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace placard {

FileService::FileService(ProgramImage image) : image_(std::move(image))
{
}

FileService::~FileService()
{
	closeFile();
}

void FileService::openFile(const std::string &path)
{
	closeFile();
	if (image_.inMemory())
		source_ = Source::Memory;
	else if (openDisk(path))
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
		const std::span<const uint8_t> bytes = image_.memory();
		if (position_ >= bytes.size())
			return 0;
		const uint32_t count = static_cast<uint32_t>(std::min<size_t>(n, bytes.size() - position_));
		std::memcpy(buffer, bytes.data() + position_, count);
		position_ += count;
		return count;
	}
	if (diskSize_ >= 0)
		n = static_cast<uint32_t>(std::clamp<int64_t>(diskSize_ - position_, 0, n));
	uint32_t done = 0;
	while (done < n) {
		const uint64_t at = uint64_t{position_} + done;
		if (at >= aheadStart_ && at - aheadStart_ < aheadCount_) {
			const auto from = static_cast<uint32_t>(at - aheadStart_);
			const uint32_t count = std::min(n - done, aheadCount_ - from);
			std::memcpy(buffer + done, ahead_.data() + from, count);
			done += count;
			continue;
		}
		int64_t got = 0;
		if (n - done < READ_AHEAD_BYTES) {
			got = readDisk(ahead_.data(), READ_AHEAD_BYTES, at);
			if (got > 0) {
				aheadStart_ = at;
				aheadCount_ = static_cast<uint32_t>(got);
				continue;
			}
		} else {
			got = readDisk(buffer + done, n - done, at);
		}
		if (got < 0)
			return 0; // a read error delivers nothing, as at the end of the file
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
	closeDisk();
	source_ = Source::None;
	position_ = 0;
	diskSize_ = -1;
	aheadCount_ = 0;
}

} // namespace placard
