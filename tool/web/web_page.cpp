// An announcement as one web page: the web player's page template with the
// title and the Package written into it.
#include "tool/web/web_page.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include <zlib.h>

#include "pc/cp437.h"

#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/package/package_file.h"
#include "tool/package/package_reader.h"
#include "tool/players/embedded_players.h"

namespace placard {

namespace {

constexpr std::string_view TITLE_MARKER = "@@PLACARD-TITLE@@";
constexpr std::string_view PACKAGE_MARKER = "@@PLACARD-PACKAGE@@";
// The document's text and the closing page's, for a reader without script
// and for the page's Text control; a template without them gets none.
constexpr std::string_view TEXT_MARKER = "@@PLACARD-TEXT@@";
constexpr std::string_view PAGE_TEXT_MARKER = "@@PLACARD-PAGE-TEXT@@";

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
size_t markerAt(std::string_view page, std::string_view marker)
{
	const size_t at = page.find(marker);
	if (at == std::string_view::npos || page.find(marker, at + 1) != std::string_view::npos)
		throw ToolError("the web player's page does not hold its " + std::string(marker) +
		                " marker exactly once; this build of placard is broken");
	return at;
}

constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What takes a marker's place in a page.
enum class Slot { Title, Package, Text, PageText };

// The template cut at its markers, in the order they stand: pieces.size()
// is slots.size() + 1, and slot k stands between pieces k and k + 1.
struct TemplateParts {
	std::vector<std::string_view> pieces;
	std::vector<Slot> slots;
};

TemplateParts splitTemplate(std::span<const uint8_t> page)
{
	if (page.empty())
		throw ToolError("this build of placard has no web player (it was built without "
		                "emscripten; scripts/web-build makes one), so it cannot write a web page");
	const std::string_view text(reinterpret_cast<const char *>(page.data()), page.size());
	struct Marker {
		size_t at;
		std::string_view name;
		Slot slot;
	};
	std::vector<Marker> markers = {{markerAt(text, TITLE_MARKER), TITLE_MARKER, Slot::Title},
	                               {markerAt(text, PACKAGE_MARKER), PACKAGE_MARKER, Slot::Package}};
	if (text.find(TEXT_MARKER) != std::string_view::npos)
		markers.push_back({markerAt(text, TEXT_MARKER), TEXT_MARKER, Slot::Text});
	if (text.find(PAGE_TEXT_MARKER) != std::string_view::npos)
		markers.push_back({markerAt(text, PAGE_TEXT_MARKER), PAGE_TEXT_MARKER, Slot::PageText});
	std::sort(markers.begin(), markers.end(),
	          [](const Marker &a, const Marker &b) { return a.at < b.at; });
	TemplateParts parts;
	size_t from = 0;
	for (const Marker &m : markers) {
		parts.pieces.push_back(text.substr(from, m.at - from));
		parts.slots.push_back(m.slot);
		from = m.at + m.name.size();
	}
	parts.pieces.push_back(text.substr(from));
	return parts;
}

// The document's text and the closing page's as the page gives them to a
// reader without script.
struct EscapedTexts {
	std::string document;
	std::string page;
};

// The texts of `package`, from `read` when the caller has read it already
// (so that the Package is not read again).
EscapedTexts escapedTexts(std::span<const uint8_t> package, const PackageInfo *read = nullptr)
{
	std::optional<PackageInfo> own;
	if (!read) {
		ReadOptions options;
		options.drawPicture = false;
		own = readPackage(package.data(), package.size(), options);
		read = &*own;
	}
	return {escapeHtml(documentText(read->document)), escapeHtml(documentText(read->pageText))};
}

std::span<const uint8_t> bytesOf(std::string_view text)
{
	return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

// Raw deflate (no zlib or gzip wrapper), as the page's inflater reads it.
constexpr int DEFLATE_WINDOW_BITS = -15;

// The Package compressed (raw deflate at zlib's best) and in base64, made
// and written a piece at a time; the pieces of a mapped file are given back
// once compressed.
void writeCompressedBase64(std::span<const uint8_t> package, const MappedFile *mapped,
                           std::size_t mappedOffset, const ByteWriter &write)
{
	constexpr std::size_t PIECE = std::size_t(1) << 20;
	z_stream stream{};
	if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, DEFLATE_WINDOW_BITS, 9,
	                 Z_DEFAULT_STRATEGY) != Z_OK)
		throw ToolError("cannot compress the Package for the web page (zlib)");
	std::vector<uint8_t> out(PIECE);
	std::vector<uint8_t> pending; // compressed bytes short of a group of 3
	std::size_t at = 0;
	int status = Z_OK;
	while (status != Z_STREAM_END) {
		const std::size_t n = std::min(PIECE, package.size() - at);
		// zlib reads, but does not write, its input.
		stream.next_in = const_cast<Bytef *>(package.data() + at);
		stream.avail_in = static_cast<uInt>(n);
		const bool last = at + n == package.size();
		do {
			stream.next_out = out.data();
			stream.avail_out = static_cast<uInt>(out.size());
			status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
			if (status == Z_STREAM_ERROR) {
				deflateEnd(&stream);
				throw ToolError("cannot compress the Package for the web page (zlib)");
			}
			pending.insert(pending.end(), out.data(), stream.next_out);
			const std::size_t whole =
			    status == Z_STREAM_END ? pending.size() : pending.size() / 3 * 3;
			write(bytesOf(base64Encode(std::span(pending).first(whole))));
			pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
		} while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
		if (mapped && n > 0)
			mapped->forget(mappedOffset + at, n);
		at += n;
	}
	deflateEnd(&stream);
}

int digitValue(char c)
{
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 26;
	if (c >= '0' && c <= '9')
		return c - '0' + 52;
	if (c == '+')
		return 62;
	if (c == '/')
		return 63;
	return -1;
}

// The pieces in which a page is looked through, each given back once read
// when the page is mapped.
constexpr std::size_t PAGE_PIECE = std::size_t(4) << 20;

// Where `needle` stands in `text` from `from`, looked for a piece at a
// time; npos where it does not.
std::size_t findInPieces(std::string_view text, std::string_view needle, std::size_t from,
                         const MappedFile *mapped)
{
	if (needle.empty())
		return from;
	for (std::size_t at = from; at < text.size(); at += PAGE_PIECE) {
		const std::size_t end = std::min(text.size(), at + PAGE_PIECE + needle.size() - 1);
		const std::size_t found = text.substr(at, end - at).find(needle);
		if (found != std::string_view::npos)
			return at + found;
		if (mapped)
			mapped->forget(at, PAGE_PIECE);
	}
	return std::string_view::npos;
}

// Where the run of base64 characters (its padding included) that starts
// at `from` ends.
std::size_t base64End(std::string_view text, std::size_t from, const MappedFile *mapped)
{
	for (std::size_t at = from; at < text.size(); at += PAGE_PIECE) {
		const std::size_t end = std::min(text.size(), at + PAGE_PIECE);
		for (std::size_t i = at; i < end; ++i)
			if (digitValue(text[i]) < 0 && text[i] != '=')
				return i;
		if (mapped)
			mapped->forget(at, PAGE_PIECE);
	}
	return text.size();
}

// A byte of the page in words: itself where it is printable, else its
// value.
std::string byteShown(char c)
{
	const auto b = static_cast<uint8_t>(c);
	if (b > 0x20 && b < 0x7F)
		return std::string("'") + c + "'";
	char text[8];
	std::snprintf(text, sizeof text, "0x%02X", b);
	return text;
}

// Why a page is not one of ours, thrown from within the filling of its
// Package and caught once the holder has let go of it.
struct NotOurPage {
	std::string why;
};

// The raw deflate stream that the base64 `text` (from offset `textAt` of
// the page) holds, decoded and inflated a piece at a time into `write`.
// Throws NotOurPage saying what and where when the base64 is not as
// base64Encode writes it (padded, no other characters, unused bits 0) or
// the stream is not one whole stream with nothing after it.
void inflateBase64(std::string_view text, std::size_t textAt, const ByteWriter &write,
                   const MappedFile *mapped)
{
	const std::string notBase64 = "its Package is not base64 as placard writes it: ";
	const std::string notCompressed =
	    "its Package is not compressed as placard compresses it (damaged or cut short): ";
	const auto offset = [&](std::size_t i) {
		return "offset " + std::to_string(textAt + i) + " of the page";
	};
	if (text.size() % 4 != 0)
		throw NotOurPage{notBase64 + std::to_string(text.size()) + " characters from " + offset(0) +
		                 ", which is no whole number of groups of 4"};
	const int pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
	const std::size_t compressedSize = text.size() / 4 * 3 - static_cast<std::size_t>(pad);
	// Where a compressed byte's base64 stands.
	const auto compressedAt = [&](std::size_t k) {
		return "compressed byte " + std::to_string(k) + ", at " + offset(k / 3 * 4);
	};

	z_stream stream{};
	if (inflateInit2(&stream, DEFLATE_WINDOW_BITS) != Z_OK)
		throw std::bad_alloc();
	struct Ended {
		z_stream &stream;
		~Ended() { inflateEnd(&stream); }
	} ended{stream};
	constexpr std::size_t GROUPS = 64 * 1024;
	std::vector<uint8_t> compressed;
	compressed.reserve(GROUPS * 3);
	std::vector<uint8_t> out(std::size_t(1) << 20);
	bool streamEnded = false;
	for (std::size_t from = 0; from < text.size() && !streamEnded; from += GROUPS * 4) {
		const std::size_t to = std::min(text.size(), from + GROUPS * 4);
		compressed.clear();
		for (std::size_t i = from; i < to; i += 4) {
			const int groupPad = i + 4 == text.size() ? pad : 0;
			int v[4] = {0, 0, 0, 0};
			for (int k = 0; k < 4 - groupPad; ++k)
				if ((v[k] = digitValue(text[i + k])) < 0)
					throw NotOurPage{notBase64 + "'=' at " + offset(i + k) +
					                 ", where only the end is padded"};
			const uint32_t group =
			    uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
			if ((groupPad == 1 && (group & 0xFF) != 0) || (groupPad == 2 && (group & 0xFFFF) != 0))
				throw NotOurPage{notBase64 + "its last group, at " + offset(i) +
				                 ", has bits set that placard leaves 0"};
			compressed.push_back(static_cast<uint8_t>(group >> 16));
			if (groupPad < 2)
				compressed.push_back(static_cast<uint8_t>(group >> 8));
			if (groupPad < 1)
				compressed.push_back(static_cast<uint8_t>(group));
		}
		if (mapped)
			mapped->forget(textAt + from, to - from);
		stream.next_in = compressed.data();
		stream.avail_in = static_cast<uInt>(compressed.size());
		do {
			stream.next_out = out.data();
			stream.avail_out = static_cast<uInt>(out.size());
			const int status = inflate(&stream, Z_NO_FLUSH);
			if (status == Z_MEM_ERROR)
				throw std::bad_alloc();
			if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR)
				throw NotOurPage{notCompressed + "the stream is damaged at " +
				                 compressedAt(stream.total_in) + " (" +
				                 (stream.msg ? stream.msg : "no deflate data") + ")"};
			write(std::span<const uint8_t>(out.data(), stream.next_out));
			if (status == Z_STREAM_END) {
				streamEnded = true;
				break;
			}
			if (status == Z_BUF_ERROR)
				break; // it needs more input
		} while (stream.avail_in > 0 || stream.avail_out == 0);
	}
	if (!streamEnded)
		throw NotOurPage{notCompressed + "the stream is cut short: its base64 ends at " +
		                 offset(text.size()) + " before the stream does"};
	if (const std::size_t more = compressedSize - stream.total_in; more > 0)
		throw NotOurPage{notCompressed + std::to_string(more) +
		                 (more == 1 ? " byte follows" : " bytes follow") +
		                 " the end of the stream, from " + compressedAt(stream.total_in)};
}

// The title as `escapeHtml` wrote it, read back.
std::string unescapeHtml(std::string_view text)
{
	static constexpr std::pair<std::string_view, char> ENTITIES[] = {
	    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
	std::string out;
	for (std::size_t i = 0; i < text.size();) {
		bool found = false;
		for (const auto &[entity, c] : ENTITIES)
			if (text.substr(i, entity.size()) == entity) {
				out += c;
				i += entity.size();
				found = true;
				break;
			}
		if (!found)
			out += text[i++];
	}
	return out;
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

void writeWebPage(std::span<const uint8_t> page, std::string_view title,
                  std::span<const uint8_t> package, const ByteWriter &write,
                  const MappedFile *mapped, std::size_t mappedOffset, const PackageInfo *read)
{
	const TemplateParts parts = splitTemplate(page);
	const std::string escapedTitle = escapeHtml(cleanTitle(title));
	std::optional<EscapedTexts> texts;
	const auto textsNow = [&]() -> const EscapedTexts & {
		if (!texts)
			texts = escapedTexts(package, read);
		return *texts;
	};
	for (size_t k = 0; k < parts.slots.size(); ++k) {
		write(bytesOf(parts.pieces[k]));
		switch (parts.slots[k]) {
		case Slot::Title:
			write(bytesOf(escapedTitle));
			break;
		case Slot::Package:
			writeCompressedBase64(package, mapped, mappedOffset, write);
			break;
		case Slot::Text:
			write(bytesOf(textsNow().document));
			break;
		case Slot::PageText:
			write(bytesOf(textsNow().page));
			break;
		}
	}
	write(bytesOf(parts.pieces.back()));
}

std::string makeWebPage(std::span<const uint8_t> page, std::string_view title,
                        std::span<const uint8_t> package)
{
	std::string out;
	out.reserve(page.size() + title.size() * 6 + package.size() / 2);
	writeWebPage(page, title, package, [&](std::span<const uint8_t> piece) {
		out.append(reinterpret_cast<const char *>(piece.data()), piece.size());
	});
	return out;
}

std::string makeWebPage(std::string_view title, std::span<const uint8_t> package)
{
	return makeWebPage(embeddedPlayer(PlayerTarget::Web), title, package);
}

PackageHolder holdInMemory(std::size_t limit, const std::string &what)
{
	return [limit, what](const FileFiller &fill) {
		std::vector<uint8_t> bytes;
		fill([&](std::span<const uint8_t> piece) {
			if (piece.size() > limit - bytes.size())
				throw ToolError(what + ": its Package is larger than the " +
				                (limit >= (std::size_t(1) << 20)
				                     ? std::to_string(limit >> 20) + " MB"
				                     : std::to_string(limit) + " bytes") +
				                " that are read into memory");
			bytes.insert(bytes.end(), piece.begin(), piece.end());
		});
		return MappedFile::of(std::move(bytes));
	};
}

std::variant<WebPagePackage, std::string> readWebPage(std::span<const uint8_t> page,
                                                      std::span<const uint8_t> file,
                                                      const PackageHolder &hold,
                                                      const MappedFile *mapped)
{
	const TemplateParts parts = splitTemplate(page);
	const std::string_view text(reinterpret_cast<const char *>(file.data()), file.size());
	const std::string_view notOurs = "not the web page that this placard makes: ";
	if (!text.starts_with(parts.pieces.front()))
		return std::string(notOurs) + "its start differs from the page's";
	if (!text.ends_with(parts.pieces.back()) ||
	    text.size() < parts.pieces.front().size() + parts.pieces.back().size())
		return std::string(notOurs) + "its end differs from the page's";
	// What stands in each slot: up to the next piece of the template (the
	// title and the text are escaped, the Package is base64: none holds
	// the template's markup), and for the last slot up to the page's end.
	// The Package's base64 ends at its first other character, where the
	// next piece must begin.
	const size_t end = text.size() - parts.pieces.back().size();
	std::vector<std::string_view> values;
	size_t packageAt = 0;
	size_t at = parts.pieces.front().size();
	for (size_t k = 0; k < parts.slots.size(); ++k) {
		const bool last = k + 1 == parts.slots.size();
		const std::string_view after = last ? parts.pieces.back() : parts.pieces[k + 1];
		size_t next = 0;
		if (parts.slots[k] == Slot::Package &&
		    !(after.empty() || digitValue(after[0]) >= 0 || after[0] == '=')) {
			next = base64End(text, at, mapped);
			if (next > end || text.substr(next, after.size()) != after || (last && next != end)) {
				if (next >= end || text[next] == '<')
					return std::string(notOurs) +
					       "the page's script or markup was changed after its Package, at "
					       "offset " +
					       std::to_string(next) + " of the page";
				return std::string(notOurs) +
				       "its Package is not base64 as placard writes it: the byte at offset " +
				       std::to_string(next) + " of the page, " + byteShown(text[next]) +
				       ", is no base64 character";
			}
		} else {
			next = last ? end : findInPieces(text, after, at, mapped);
		}
		if (next == std::string_view::npos || next > end)
			return std::string(notOurs) + "the page's script or markup was changed";
		if (parts.slots[k] == Slot::Package)
			packageAt = at;
		values.push_back(text.substr(at, next - at));
		at = next + (last ? 0 : after.size());
	}
	WebPagePackage content;
	std::optional<std::string_view> shownText;
	std::optional<std::string_view> shownPageText;
	std::optional<std::string_view> base64;
	for (size_t k = 0; k < parts.slots.size(); ++k) {
		const std::string_view value = values[k];
		switch (parts.slots[k]) {
		case Slot::Title:
			content.title = unescapeHtml(value);
			if (escapeHtml(cleanTitle(content.title)) != value)
				return std::string(notOurs) + "its title is not one that placard writes";
			break;
		case Slot::Package:
			base64 = value;
			break;
		case Slot::Text:
			shownText = value;
			break;
		case Slot::PageText:
			shownPageText = value;
			break;
		}
	}
	try {
		content.package = hold(
		    [&](const ByteWriter &write) { inflateBase64(*base64, packageAt, write, mapped); });
	} catch (const NotOurPage &fault) {
		return std::string(notOurs) + fault.why;
	}
	if (shownText || shownPageText) {
		const MappedFile &package = *content.package;
		ReadOptions options;
		options.drawPicture = false;
		options.readPast = [&](std::size_t past) { package.forget(0, past); };
		const PackageInfo read =
		    readPackage(package.bytes().data(), package.bytes().size(), options);
		const EscapedTexts texts = escapedTexts(package.bytes(), &read);
		if (shownText && *shownText != texts.document)
			return std::string(notOurs) + "the document's text in it is not the Package's";
		if (shownPageText && *shownPageText != texts.page)
			return std::string(notOurs) + "the closing page's text in it is not the Package's";
	}
	return content;
}

std::variant<WebPageContent, std::string>
readWebPage(std::span<const uint8_t> page, std::span<const uint8_t> file, std::size_t limit)
{
	auto read = readWebPage(page, file, holdInMemory(limit, "the web page"));
	if (auto *why = std::get_if<std::string>(&read))
		return std::move(*why);
	WebPagePackage &held = std::get<WebPagePackage>(read);
	const std::span<const uint8_t> bytes = held.package->bytes();
	return WebPageContent{std::move(held.title), std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

bool looksLikeWebPage(std::span<const uint8_t> file)
{
	std::string start;
	for (std::size_t i = 0; i < file.size() && start.size() < 15; ++i)
		if (!std::isspace(file[i]) || !start.empty())
			start += static_cast<char>(std::tolower(file[i]));
	return start.starts_with("<!doctype html") || start.starts_with("<html");
}

std::string pageTitleFor(const std::string &path)
{
	if (isStandardOutput(path))
		return "Announcement";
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
	const Announcement announcement = o.open(o.file, o.offset);
	const LoadedPackage &file = announcement.file;
	const PackageInfo &info = announcement.info;
	warnIfOnlyTheReport(file, info, [](const std::string &w) {
		std::fprintf(stderr, "placard: warning: %s\n", w.c_str());
	});
	// The Package up to its end as the player reads it: trailing bytes are
	// never read, and do not go into the page.
	const std::span<const uint8_t> package = file.bytes.subspan(file.offset, info.end);
	// Streamed: the page is written piece by piece, never whole in memory.
	std::size_t written = 0;
	writeFileAtomically(o.output,
	                    [&](const ByteWriter &write) {
		                    writeWebPage(
		                        embeddedPlayer(PlayerTarget::Web),
		                        o.title ? *o.title : pageTitleFor(o.file), package,
		                        [&](std::span<const uint8_t> piece) {
			                        write(piece);
			                        written += piece.size();
		                        },
		                        file.file.get(), file.offset, &info);
	                    },
	                    false, o.force, {o.file});
	std::fprintf(summaryStream(o.output), "%s: web page of %zu bytes with a Package of %zu bytes\n",
	             o.output.c_str(), written, package.size());
}

} // namespace placard
