// The Package stream's file reads and the re-alignment for the text window.
#include "package/package_stream.h"

#include <algorithm>

#include "platform/text_console.h"

namespace placard {

void PackageStream::open(uint32_t packageOffset)
{
	console.openFile(console.programPath());
	console.seekFile(packageOffset);
}

void PackageStream::close()
{
	console.closeFile();
}

// At the end of the file the count is 0 and byte keeps its old value.
uint32_t PackageStream::readDirectByte(uint8_t &byte)
{
	uint8_t b = 0;
	const uint32_t n = console.blockRead(&b, 1);
	if (n == 1)
		byte = b;
	return n;
}

uint32_t PackageStream::readDirectBlock(uint32_t n)
{
	if (n > BUFFER_CAPACITY)
		n = BUFFER_CAPACITY;
	const uint32_t delivered = std::min(console.blockRead(blockBuffer.data(), n), n);
	// Bytes that no read has placed yet still hold their starting zeros.
	const uint32_t valid = std::max(delivered, placedBytes);
	if (valid < n)
		std::fill_n(blockBuffer.data() + valid, n - valid, uint8_t{0});
	placedBytes = std::max(valid, n);
	return delivered;
}

uint16_t PackageStream::fillBlock()
{
	uint32_t n = console.blockRead(blockBuffer.data(), BLOCK_SIZE);
	if (n > BLOCK_SIZE)
		n = BLOCK_SIZE;
	placedBytes = std::max(placedBytes, n);
	readPosition = 0;
	return static_cast<uint16_t>(n);
}

void PackageStream::realignForText()
{
	// Taken before fillBlock resets readPosition. With 41000 bytes filled and 1000 read, the file
	// steps back 40000, so the next unread byte lands at index 0.
	const uint32_t unread = static_cast<uint32_t>(fillCount - readPosition);
	console.seekFile(console.filePosition() - unread);
	fillCount = fillBlock();
}

} // namespace placard
