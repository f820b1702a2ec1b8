// The state of one presentation: everything the program keeps while it
// presents its Package. Every field starts zeroed, as the program's
// variables did, and the subsystems read and write them directly.
#pragma once

#include <array>
#include <cstdint>

#include "package/package_format.h"
#include "package/package_records.h"
#include "package/package_stream.h"

namespace placard {

class GraphicsKit;
class TextConsole;

// A length-prefixed string of at most LINE_LIMIT characters.
struct LineBuffer {
	uint8_t length = 0;
	std::array<uint8_t, LINE_LIMIT> chars{};

	void clear() { length = 0; }
	// Appends c unless the line is full: the line is cut to its first
	// LINE_LIMIT characters.
	void append(uint8_t c)
	{
		if (length < LINE_LIMIT)
			chars[length++] = c;
	}
	void prepend(uint8_t c)
	{
		if (length == LINE_LIMIT)
			--length;
		for (int i = length; i > 0; --i)
			chars[i] = chars[i - 1];
		chars[0] = c;
		++length;
	}
};

struct Presentation {
	Presentation(GraphicsKit &k, TextConsole &c, uint32_t offset)
	    : kit(k), console(c), packageOffset(offset), stream(c)
	{
	}

	GraphicsKit &kit;
	TextConsole &console;
	uint32_t packageOffset = 0; // where the Package starts in the own file

	// PictureHeader
	uint8_t modeCode = 0;
	int16_t pictureWidth = 0;
	int16_t pictureHeight = 0;
	uint8_t paletteCount = 0;

	uint8_t sectionCode = 0;

	TextWindowSpec window;

	int16_t mouseX = 0;
	int16_t mouseY = 0;
	int16_t mouseButtons = 0; // mouseInit's result until the first poll
	bool mousePresent = false;

	bool endOfText = false;
	LineBuffer lineBuffer;

	// Text window
	uint8_t lineHeight = 0;
	int16_t visibleLines = 0;
	uint16_t pageTop = 0;
	uint8_t keyCode = 0;
	int16_t centreX = 0;
	int16_t centreY = 0;

	// Last, as its block buffer is last in it: the fields above share the
	// memory pages of the buffer's first bytes.
	PackageStream stream;
};

// Returns when a key has been read or a mouse button is down; the keys
// typed before it and a button held as it begins do not count.
void waitForKeyOrClick(Presentation &p);

} // namespace placard
