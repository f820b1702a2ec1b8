// announcement.json: what `placard unpack` writes beside the files that
// it takes out of a Package, so that `placard build --from` makes the same
// Package of them again. Read and written here, with one table of its keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "package/package_format.h"
#include "pc/screen.h"
#include "tool/package/package_file.h"
#include "tool/package/window_colors.h"
#include "tool/text/text_conversion.h"

namespace placard {

// The most that build --from reads of each file of an unpacked folder,
// derived from the format's limits so that it reads whole whatever unpack
// writes (unpack checks that before it writes anything):
// - document.txt: what BLOCK_SIZE bytes of code page 437 can come from (a
//   character takes at most 4 bytes of UTF-8), as of --document; unpack
//   writes at most 3 a byte of a document, which is shorter than that.
constexpr std::size_t DOCUMENT_READ_LIMIT = 4 * BLOCK_SIZE;
static_assert(3 * (BLOCK_SIZE - 1) + 1 <= DOCUMENT_READ_LIMIT);
// - page.txt: the format sets a page no limit; a mebibyte is read, as of
//   --page, far beyond any page that the player shows, and unpack refuses
//   a page that would take more. Each byte of
//   page.txt stands for one byte of the page, or two (CR LF), and page.txt
//   ends with one more LF.
constexpr std::size_t PAGE_READ_LIMIT = std::size_t(1) << 20;
constexpr std::size_t PAGE_BYTES_LIMIT = 2 * PAGE_READ_LIMIT;
// - announcement.json: its fields and the palette (256 entries of
//   "[255, 255, 255]") take a few kilobytes; the records of the texts at
//   most 8 characters a byte of the document (a hidden byte as a run of its
//   own, "40998:1b ", beside a line end, "lf", ) and 9 a byte of page.txt
//   (a byte 0 as "2097151, "). Half as much again is read, to spare.
constexpr std::size_t RECIPE_LONGEST = 4096 + 256 * 24 + 8 * BLOCK_SIZE + 9 * PAGE_READ_LIMIT;
constexpr std::size_t RECIPE_READ_LIMIT = RECIPE_LONGEST + RECIPE_LONGEST / 2;

// The files of an unpacked folder, as unpack names them.
constexpr const char *RECIPE_FILE = "announcement.json";
constexpr const char *PICTURE_FILE = "picture.png";
constexpr const char *DOCUMENT_FILE = "document.txt";
constexpr const char *PAGE_FILE = "page.txt";

// What announcement.json of `placard unpack` holds; options given on the
// command line win over it.
struct Recipe {
	std::optional<int> mode;
	std::optional<std::string> picture;
	std::optional<int> paletteCount;
	bool hasWindow = false;
	std::optional<std::array<int, 4>> rect;
	bool framed = false;
	std::optional<int> helpPlacement;
	std::array<std::optional<std::string>, WINDOW_COLOR_COUNT> colors;
	std::optional<std::string> document;
	bool hasPage = false;
	std::optional<std::string> page;
	std::optional<int> pageBackground;
	std::optional<int> pageText;
	bool pageBlink = false;

	// What the unpacked files cannot hold, for a build that gives back the
	// Package's own bytes: its line ends where they are not CR LF, its
	// palette levels where they are above 63 (the player keeps their low 6
	// bits) or beyond the mode's colours, and the page's bytes 0 (which
	// page.txt shows as spaces).
	RecordedLineEnds documentLineEnds;
	RecordedLineEnds pageLineEnds;
	std::vector<std::size_t> pageZeroBytes;
	// The document's bytes that the window does not show, which
	// document.txt leaves out: (offset in the document, byte), by rising
	// offset.
	std::vector<std::pair<std::size_t, uint8_t>> documentHiddenBytes;
	std::optional<std::vector<Rgb6>> palette;
};

// The announcement.json of `folder`, checked value by value. Throws
// ToolError naming the file and the field.
Recipe readRecipe(const std::string &folder);
// The same of its text, named `path`.
Recipe recipeFromText(const std::string &text, const std::string &path);

// The announcement.json of the Package that `info` describes, as unpack
// writes it beside picture.png, document.txt (when the Package has a
// document) and page.txt (when `page`).
std::string recipeJson(const LoadedPackage &file, const PackageInfo &info, bool page);

} // namespace placard
