// `placard html` and `placard build --html`: an announcement as one web
// page, the web player's page template filled with a title and a Package.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace placard {

// The page: `page` (the template, with one title marker and one Package
// marker) with the title, HTML-escaped, and the Package in base64; a text
// marker, where the template has one, gets the Package's document as text
// (documentText), HTML-escaped. Throws
// ToolError when the template lacks a marker, or is empty: the build has no
// web player.
std::string makeWebPage(std::span<const uint8_t> page, std::string_view title,
                        std::span<const uint8_t> package);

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
