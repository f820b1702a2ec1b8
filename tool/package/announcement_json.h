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

#include "pc/screen.h"
#include "tool/package/package_file.h"
#include "tool/package/window_colors.h"
#include "tool/text/text_conversion.h"

namespace placard {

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
	// document.txt leaves out: (offset in the document, byte).
	std::vector<std::pair<std::size_t, uint8_t>> documentHiddenBytes;
	std::optional<std::vector<Rgb6>> palette;
};

// The announcement.json of `folder`, checked value by value. Throws
// ToolError naming the file and the field.
Recipe readRecipe(const std::string &folder);

// The announcement.json of the Package that `info` describes, as unpack
// writes it beside picture.png, document.txt (when the Package has a
// document) and page.txt (when `page`).
std::string recipeJson(const LoadedPackage &file, const PackageInfo &info, bool page);

} // namespace placard
