// `placard html` and `placard build --html`: an announcement as one web
// page, the web player's page template filled with a title and a Package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tool/common/files.h"
#include "tool/package/package_file.h"
#include "tool/package/package_reader.h"

namespace placard {

// The page: `page` (the template, with one title marker and one Package
// marker) with the title, HTML-escaped, and the Package compressed (raw
// deflate) in base64; a text marker and a page text marker, where the
// template has them, get the Package's document and closing page as text
// (documentText), HTML-escaped. Throws
// ToolError when the template lacks a marker, or is empty: the build has no
// web player.
std::string makeWebPage(std::span<const uint8_t> page, std::string_view title,
                        std::span<const uint8_t> package);

// The same page given piece by piece to `write`, the Package's base64 made
// a piece at a time; when the Package lies in `mapped` from `mappedOffset`,
// each piece's memory is given back once compressed. `read`, when given,
// is the Package as the caller read it already (so that the Package is not
// read again for the page's texts). Throws as makeWebPage.
void writeWebPage(std::span<const uint8_t> page, std::string_view title,
                  std::span<const uint8_t> package, const ByteWriter &write,
                  const MappedFile *mapped = nullptr, std::size_t mappedOffset = 0,
                  const PackageInfo *read = nullptr);

// Keeps the bytes that `fill` writes (a page's Package, inflated) and
// gives them back: MappedFile::made for the tool, which then reads them as
// it reads a file, or holdInMemory.
using PackageHolder = std::function<std::shared_ptr<const MappedFile>(const FileFiller &fill)>;
// Into memory, up to `limit` bytes; over it, a ToolError that names `what`.
PackageHolder holdInMemory(std::size_t limit, const std::string &what);

// What a page made from the template `page` holds.
struct WebPagePackage {
	std::string title; // as given, HTML escapes undone
	std::shared_ptr<const MappedFile> package;
};

// The title and the Package of `file` when it is `page` byte for byte but
// for what makeWebPage writes (the title as it writes titles, the Package
// compressed in base64 as it writes it, the texts of that Package); else
// why it is not, and where. The Package is decoded and inflated a piece at
// a time into `hold`, its base64 and its deflate stream checked as they
// are read (one whole stream, nothing after it); when `file` is the bytes
// of `mapped`, the page's memory is given back as it is read. Throws
// ToolError when the template is empty or broken, and what `hold` throws.
std::variant<WebPagePackage, std::string> readWebPage(std::span<const uint8_t> page,
                                                      std::span<const uint8_t> file,
                                                      const PackageHolder &hold,
                                                      const MappedFile *mapped = nullptr);

// The same with the Package in memory (holdInMemory).
struct WebPageContent {
	std::string title;
	std::vector<uint8_t> package;
};
std::variant<WebPageContent, std::string> readWebPage(std::span<const uint8_t> page,
                                                      std::span<const uint8_t> file,
                                                      std::size_t limit = std::size_t(256) << 20);

// Whether `file` starts as an HTML document does.
bool looksLikeWebPage(std::span<const uint8_t> file);

// The page of the web player this tool carries. Throws ToolError when this
// build has none.
std::string makeWebPage(std::string_view title, std::span<const uint8_t> package);

// The title an announcement's page gets when none is given: the file's
// name without its folder and its .html (or other) extension.
std::string pageTitleFor(const std::string &path);

std::string base64Encode(std::span<const uint8_t> bytes);

// A document (code page 437, CR LF, CR or LF line ends) as plain UTF-8 text
// with LF line ends: tabs as five blanks as the window shows them, other
// control bytes left out.
std::string documentText(std::span<const uint8_t> document);

struct HtmlOptions {
	std::string file;   // an announcement or a bare Package
	std::string output; // the page
	std::optional<uint32_t> offset;
	std::optional<std::string> title;
	bool force = false;
	// How the announcement is found (the command line gives verify's).
	AnnouncementOpener open = openStampedOrBare;
};

// The whole `placard html` command.
void runHtml(const HtmlOptions &options);

} // namespace placard
