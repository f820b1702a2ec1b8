// The Package stream: reads the Package out of the program's own file. The
// header bytes and the palette come straight from the file; everything
// after them through one block buffer that the read consuming its last
// valid byte refills at once.
#pragma once

#include <array>
#include <cstdint>

#include "package/package_format.h"

namespace placard {

class TextConsole;

// Bound to the console whose file service reads the own file.
struct PackageStream {
	explicit PackageStream(TextConsole &c) : console(c) {}

	TextConsole &console;
	uint32_t placedBytes = 0;  // blockBuffer's first bytes that hold what reads placed
	uint16_t readPosition = 0; // index of the next byte to read
	uint16_t fillCount = 0;    // valid bytes that the last fill placed
	// Set once a read found no valid byte left (a Package shorter than its
	// sections): such reads yield END_OF_TEXT.
	bool pastEnd = false;
	// All zero at the start, as the program's data was. Only what the reads
	// place is written: the bytes beyond `placedBytes` count as zero without
	// being stored, so that a new stream costs no 47 KB of zeros, and the
	// read that shows such bytes (the palette's, when the file delivers
	// fewer bytes than it asks for) writes their zeros first. Last, so that
	// the other fields share the memory pages of the buffer's first bytes;
	// starting a cache line, where the picture decoder reads it fastest (a
	// picture of runs of 1 draws some 35 % slower from an unaligned one).
	alignas(64) std::array<uint8_t, BUFFER_CAPACITY> blockBuffer;

	void open(uint32_t packageOffset);
	void close();

	// One byte straight from the file; returns the bytes delivered (0 or 1),
	// and on 0 `byte` keeps its value.
	uint32_t readDirectByte(uint8_t &byte);
	// The direct block read: up to n bytes straight from the file into the
	// start of blockBuffer (n at most BUFFER_CAPACITY). The first n bytes of
	// blockBuffer are then all valid: those not delivered keep their value.
	uint32_t readDirectBlock(uint32_t n);
	// Up to BLOCK_SIZE bytes into blockBuffer from position 0; readPosition
	// becomes 0. The caller stores the count in fillCount.
	uint16_t fillBlock();

	// The byte at readPosition; the read that consumes the last valid byte
	// refills. With no valid byte left it yields END_OF_TEXT and reads
	// nothing.
	uint8_t nextByte()
	{
		if (readPosition >= fillCount) {
			pastEnd = true;
			return END_OF_TEXT;
		}
		const uint8_t b = blockBuffer[readPosition];
		++readPosition;
		if (readPosition == fillCount)
			fillCount = fillBlock();
		return b;
	}

	// Before the text window: puts the first DocumentText byte at
	// blockBuffer position 0, undoing the read-ahead.
	void realignForText();
};

} // namespace placard
