// Reading a Package the way the player reads it, with an account of every
// way it breaks the format's limits. Works on any bytes: it never reads
// outside its buffer and never throws on bad input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "package/package_records.h"
#include "pc/screen.h"

namespace placard {

struct SectionSpan {
	std::string name;     // "PictureHeader", "palette", "PictureRows", ...
	uint32_t offset = 0;  // from the Package's first byte
	uint32_t size = 0;    // bytes present
	bool complete = true; // false when the Package ends inside it
	std::string note;     // e.g. the meaning of a SectionCode
};

struct Finding {
	uint32_t offset = 0;
	std::string message;
};

struct MalformedRow {
	int row = 0;
	int total = 0; // the sum of its runs
	bool zeroRun = false;
};

struct PackageInfo {
	std::size_t size = 0;

	// PictureHeader
	bool headerComplete = false;
	uint8_t modeCode = 0;
	uint16_t pictureWidth = 0;
	uint16_t pictureHeight = 0;
	uint8_t paletteCount = 0;
	bool kitMode = false; // modeCode is one of the kit's modes
	int screenWidth = 0;
	int screenHeight = 0;
	int colorCount = 0;

	// Palette
	bool hasPalette = false;
	int paletteEntries = 0; // entries present (fewer than announced when truncated)

	// PictureRows
	uint32_t rowsOffset = 0;
	uint32_t rowsSize = 0;
	int rowsRead = 0; // complete rows
	uint64_t pairs = 0;
	uint64_t runsOfOne = 0;
	uint64_t zeroRuns = 0;
	int longestRun = 0;
	uint64_t malformedRowCount = 0;
	std::vector<MalformedRow> malformedRows; // the first few
	bool pictureComplete = false;

	// Sections
	std::vector<SectionSpan> sections;
	int firstSectionCode = -1; // -1: none read
	int secondSectionCode = -1;

	bool hasWindow = false; // a complete TextWindowSpec was read
	TextWindowSpec window;
	int lineHeight = 0;
	int visibleLines = 0;

	bool hasDocument = false;
	uint32_t documentOffset = 0;
	std::vector<uint8_t> document; // up to the first END_OF_TEXT or the end of the fill
	bool documentEnded = false;    // END_OF_TEXT found within BLOCK_SIZE
	int documentLines = 0;
	int longestLine = 0; // display characters after tab expansion, before the cut
	int longestLineNumber = 0;
	int linesOverLimit = 0;
	int windowTextWidth = 0;      // characters across the window's text lines
	int linesWiderThanWindow = 0; // lines of at most LINE_LIMIT that run on beyond it
	std::vector<int> widerLines;  // the first few of them, numbered from 1

	bool hasPage = false;
	uint32_t pageOffset = 0;
	bool pageColorsComplete = false;
	uint8_t pageBackground = 0;
	uint8_t pageTextColor = 0;
	std::vector<uint8_t> pageText;
	bool pageEnded = false;
	int pageRows = 0; // the last screen row that the text reaches, before scrolling

	uint32_t end = 0;           // offset just past the last byte that the player reads
	uint32_t trailingBytes = 0; // bytes after it, ignored

	bool outOfMemory = false;      // the reading stopped there: what follows was not read
	std::vector<Finding> problems; // ways the Package breaks the limits
	std::vector<Finding> notes;    // things worth knowing that break nothing

	// The screen after the picture, as the player draws it (kit modes only).
	std::vector<uint8_t> screenPixels;
	std::array<Rgb6, 256> shownPalette{};
};

struct ReadOptions {
	bool drawPicture = true;
	// Told now and then, as the reading goes on through a long picture,
	// that the bytes before this offset will not be looked at again.
	std::function<void(std::size_t)> readPast;
};

PackageInfo readPackage(const uint8_t *bytes, std::size_t size, const ReadOptions &options = {});

// The characters that fit across the window's text lines, from the text
// origin to the strip's right edge.
int windowTextWidth(const TextWindowSpec &w);

// Display length of a document line: tabs as five spaces, other control
// bytes left out; and the page's rows as the text console writes them.
int displayLength(const uint8_t *line, std::size_t n);
int pageRowsUsed(const std::vector<uint8_t> &text, bool &scrolls);

} // namespace placard
