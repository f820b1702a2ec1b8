// An announcement as one web page: the web player's page template with the
// title and the Package written into it.
#include "tool/web_page.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "pc/cp437.h"

#include "tool/embedded_players.h"
#include "tool/files.h"
#include "tool/inspect.h"
#include "tool/package_reader.h"
#include "tool/tool_error.h"

namespace placard {

namespace {

constexpr std::string_view TITLE_MARKER = "@@PLACARD-TITLE@@";
constexpr std::string_view PACKAGE_MARKER = "@@PLACARD-PACKAGE@@";
// The document's text, for a reader without script and for the page's Text
// control; a template without it gets none.
constexpr std::string_view TEXT_MARKER = "@@PLACARD-TEXT@@";

std::string escapeHtml(std::string_view text)
{
	std::string out;
	out.reserve(text.size());
	for (const char c : text) {
		switch (c) {
		case '&':
			out += "&amp;";
			break;
		case '<':
			out += "&lt;";
			break;
		case '>':
			out += "&gt;";
			break;
		case '"':
			out += "&quot;";
			break;
		case '\'':
			out += "&#39;";
			break;
		default:
			out += c;
		}
	}
	return out;
}

// The title as a UTF-8 page may hold it: bytes that are not UTF-8 become
// U+FFFD, and control characters (C0, DEL and C1) are left out.
std::string cleanTitle(std::string_view title)
{
	std::string out;
	for (std::size_t i = 0; i < title.size();) {
		const auto b = static_cast<uint8_t>(title[i]);
		const int extra = b < 0x80             ? 0
		                  : (b & 0xE0) == 0xC0 ? 1
		                  : (b & 0xF0) == 0xE0 ? 2
		                  : (b & 0xF8) == 0xF0 ? 3
		                                       : -1;
		char32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
		bool valid = extra >= 0 && i + extra < title.size() + (extra == 0 ? 1 : 0);
		for (int k = 1; valid && k <= extra; ++k) {
			const auto next = static_cast<uint8_t>(title[i + k]);
			valid = (next & 0xC0) == 0x80;
			c = (c << 6) | (next & 0x3F);
		}
		static constexpr char32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
		valid = valid && c >= LEAST[extra < 0 ? 0 : extra] && c <= 0x10FFFF &&
		        !(c >= 0xD800 && c <= 0xDFFF);
		if (!valid) {
			out += "\xEF\xBF\xBD"; // U+FFFD
			++i;
			continue;
		}
		if (!(c < 0x20 || (c >= 0x7F && c < 0xA0)))
			out.append(title.substr(i, static_cast<std::size_t>(extra) + 1));
		i += static_cast<std::size_t>(extra) + 1;
	}
	return out;
}

// Where `marker` stands in `page`: exactly once, or the template is broken.
// A marker of the page and what takes its place.
struct Part {
	size_t at;
	std::string_view marker;
	const std::string *value;
};

size_t markerAt(std::string_view page, std::string_view marker)
{
	const size_t at = page.find(marker);
	if (at == std::string_view::npos || page.find(marker, at + 1) != std::string_view::npos)
		throw ToolError("the web player's page does not hold its " + std::string(marker) +
		                " marker exactly once; this build of placard is broken");
	return at;
}

} // namespace

std::string documentText(std::span<const uint8_t> document)
{
	std::string out;
	out.reserve(document.size());
	for (size_t i = 0; i < document.size(); ++i) {
		const uint8_t b = document[i];
		if (b == '\r') {
			if (i + 1 < document.size() && document[i + 1] == '\n')
				++i;
			out += '\n';
		} else if (b == '\n') {
			out += '\n';
		} else if (b == '\t') {
			out += "     ";
		} else if (b >= 32) {
			appendUtf8(out, cp437ToUnicode(b));
		}
	}
	return out;
}

std::string base64Encode(std::span<const uint8_t> bytes)
{
	static constexpr char DIGITS[] =
	    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string out;
	out.reserve((bytes.size() + 2) / 3 * 4);
	size_t i = 0;
	for (; i + 2 < bytes.size(); i += 3) {
		const uint32_t v =
		    (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
		out += DIGITS[(v >> 18) & 63];
		out += DIGITS[(v >> 12) & 63];
		out += DIGITS[(v >> 6) & 63];
		out += DIGITS[v & 63];
	}
	if (i < bytes.size()) {
		const bool two = i + 1 < bytes.size();
		const uint32_t v = (uint32_t(bytes[i]) << 16) | (two ? uint32_t(bytes[i + 1]) << 8 : 0);
		out += DIGITS[(v >> 18) & 63];
		out += DIGITS[(v >> 12) & 63];
		out += two ? DIGITS[(v >> 6) & 63] : '=';
		out += '=';
	}
	return out;
}

std::string makeWebPage(std::span<const uint8_t> page, std::string_view title,
                        std::span<const uint8_t> package)
{
	if (page.empty())
		throw ToolError("this build of placard has no web player (it was built without "
		                "emscripten; scripts/web-build makes one), so it cannot write a web page");
	const std::string_view text(reinterpret_cast<const char *>(page.data()), page.size());
	const size_t titleAt = markerAt(text, TITLE_MARKER);
	const size_t packageAt = markerAt(text, PACKAGE_MARKER);
	const std::string escapedTitle = escapeHtml(cleanTitle(title));
	const std::string encoded = base64Encode(package);
	std::vector<Part> parts = {{titleAt, TITLE_MARKER, &escapedTitle},
	                           {packageAt, PACKAGE_MARKER, &encoded}};
	std::string escapedText;
	if (text.find(TEXT_MARKER) != std::string_view::npos) {
		ReadOptions read;
		read.drawPicture = false;
		const PackageInfo info = readPackage(package.data(), package.size(), read);
		escapedText = escapeHtml(documentText(info.document));
		parts.push_back({markerAt(text, TEXT_MARKER), TEXT_MARKER, &escapedText});
	}

	// Put together in the order the markers stand, so the one filled first
	// cannot be taken for another.
	std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.at < b.at; });
	std::string out;
	out.reserve(text.size() + escapedTitle.size() + encoded.size() + escapedText.size());
	size_t from = 0;
	for (const Part &part : parts) {
		out.append(text.substr(from, part.at - from));
		out += *part.value;
		from = part.at + part.marker.size();
	}
	out.append(text.substr(from));
	return out;
}

std::string makeWebPage(std::string_view title, std::span<const uint8_t> package)
{
	return makeWebPage(embeddedPlayer(PlayerTarget::Web), title, package);
}

std::string pageTitleFor(const std::string &path)
{
	const std::filesystem::path p(path);
	std::string name = p.stem().string();
	if (name.empty())
		name = p.filename().string();
	return name.empty() ? std::string("Announcement") : name;
}

void runHtml(const HtmlOptions &o)
{
	if (o.output.empty())
		throw UsageError("no output given (-o OUT)");
	// Before reading anything: this build may have no web player at all.
	if (embeddedPlayer(PlayerTarget::Web).empty())
		makeWebPage("", {});
	checkOutput(o.output, o.force, {o.file});
	const LoadedPackage file = loadPackageFile(o.file, o.offset);
	const PackageInfo info = inspectPackage(file);
	if (!info.headerComplete)
		throw ToolError(o.file + ": holds no Package (not even a whole picture header)");
	warnIfOnlyTheReport(file, info, [](const std::string &w) {
		std::fprintf(stderr, "placard: warning: %s\n", w.c_str());
	});
	// The Package up to its end as the player reads it: trailing bytes are
	// never read, and do not go into the page.
	const std::span<const uint8_t> package = file.bytes.subspan(file.offset, info.end);
	const std::string page = makeWebPage(o.title ? *o.title : pageTitleFor(o.file), package);
	writeFileAtomically(o.output,
	                    std::span(reinterpret_cast<const uint8_t *>(page.data()), page.size()),
	                    false, o.force, {o.file});
	std::printf("%s: web page of %zu bytes with a Package of %zu bytes\n", o.output.c_str(),
	            page.size(), package.size());
}

} // namespace placard
