// `placard html` and `placard build --html`: an announcement as one web
// page, the web player's page template filled with a title and a Package.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tool/common/files.h"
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

// What a page made from the template `page` holds.
struct WebPageContent {
	std::string title; // as given, HTML escapes undone
	std::vector<uint8_t> package;
};

// The title and the Package of `file` when it is `page` byte for byte but
// for what makeWebPage writes (the title as it writes titles, the Package
// compressed in base64 as it writes it, the texts of that Package); else
// why it is not. Throws ToolError
// when the template is empty or broken.
std::variant<WebPageContent, std::string> readWebPage(std::span<const uint8_t> page,
                                                      std::span<const uint8_t> file);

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
};

// The whole `placard html` command.
void runHtml(const HtmlOptions &options);

} // namespace placard
