// Describing and unpacking a Package.
#include "tool/inspect/inspect.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <span>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "display/screen_image.h"
#include "package/package_offset.h"
#include "tool/common/files.h"
#include "tool/common/kit_modes.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/png_io.h"
#include "tool/inspect/verify.h"
#include "tool/package/announcement_json.h"
#include "tool/package/colors.h"
#include "tool/text/text_conversion.h"

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace placard {

namespace {

// The window's colours under announcement.json's names.
ordered_json windowColors(const TextWindowSpec &w)
{
	// An ordered object keeps its keys in the order they are inserted, so the colours come out by
	// WindowColor value. Key and value are both looked up with the same index, which keeps them
	// paired.
	ordered_json colors = ordered_json::object();
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		colors[windowColorKey(i)] = windowColorOf(w, static_cast<WindowColor>(i));
	return colors;
}

// Gives the colours in words and then both raw bytes, because the masks drop bits: backgrounds 1
// and 9 both name colour 1. With background 1 and text 30, the text colour is 30 & 15 = 14, and 30
// >= 16 adds ", blinking".
std::string pageColorText(uint8_t background, uint8_t text)
{
	std::string s = std::string(textColorName(text & 15)) + " on " + textColorName(background & 7);
	if (text >= 16)
		s += ", blinking";
	return s + " (bytes " + std::to_string(background) + ", " + std::to_string(text) + ")";
}

ordered_json findingsJson(const std::vector<Finding> &findings)
{
	// Starts as an explicit array so that an empty list is written as [] and not as null.
	ordered_json a = ordered_json::array();
	for (const Finding &f : findings)
		a.push_back({{"offset", f.offset}, {"message", f.message}});
	return a;
}

// The system that an announcement's player is for, by its file's magic
// number: a Windows program starts with "MZ" and has a "PE" header where
// the word at 3Ch points, a DOS program is "MZ" alone, a Linux one is ELF.
const char *playerSystem(const LoadedPackage &file)
{
	const std::span<const uint8_t> b = file.bytes;
	if (b.size() >= 2 && b[0] == 'M' && b[1] == 'Z') {
		// The player ends where the Package begins, so the PE header is looked for only below that
		// offset, and never past the end of the file.
		const size_t end = std::min<size_t>(b.size(), file.offset);
		// The word at 3Ch takes bytes 3Ch to 3Fh, so 40h bytes must be there to read it. This also
		// keeps end - 4 below from wrapping around.
		if (end >= 0x40) {
			// Little-endian: bytes 80 00 00 00 give 80h. The top byte is widened to size_t before
			// its shift, since shifting it by 24 as an int could reach the sign bit.
			const size_t pe = b[0x3C] | b[0x3D] << 8 | b[0x3E] << 16 | size_t{b[0x3F]} << 24;
			if (pe <= end - 4 && b[pe] == 'P' && b[pe + 1] == 'E' && b[pe + 2] == 0 &&
			    b[pe + 3] == 0)
				return "windows";
		}
		// Reached both when the file is too short for a PE pointer and when the pointer leads to
		// no PE signature.
		return "dos";
	}
	if (b.size() >= 4 && b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F')
		return "linux";
	return "unknown";
}

} // namespace

// Builds the text block by block. Each optional block depends on a flag or size in info, so a
// Package that breaks off early gets a shorter description. verdict may be null, and is tested
// before each use.
std::string describeText(const LoadedPackage &file, const PackageInfo &info, const Verdict *verdict)
{
	std::ostringstream out;
	out << file.path << ": ";
	// The web page test comes first and so wins over file.announcement; describeJson keeps the
	// same order. For an announcement, file.offset is printed twice, as the player's length and as
	// the Package's position, because the one ends where the other starts.
	if (verdict && verdict->webPage)
		out << "web page with a Package of " << info.size << " bytes\n";
	else if (file.announcement)
		out << (std::string_view(playerSystem(file)) == "windows" ? "announcement for Windows"
		        : std::string_view(playerSystem(file)) == "dos"   ? "announcement for DOS"
		                                                          : "announcement")
		    << ": a player of " << file.offset << " bytes and a Package of " << info.size
		    << " bytes at offset " << file.offset << "\n";
	else
		out << "Package of " << info.size << " bytes\n";
	// An empty Package has no mode byte, so it gets no mode line.
	if (info.size > 0) {
		out << "mode " << int(info.modeCode);
		if (info.kitMode)
			out << ": " << info.screenWidth << " x " << info.screenHeight << ", " << info.colorCount
			    << " colours (needs " << adapterNeeded(info.modeCode) << ")";
		else
			out << ": not a kit mode";
		out << "\n";
	}
	if (info.headerComplete) {
		out << "picture: " << info.pictureWidth << " x " << info.pictureHeight << ", paletteCount "
		    << int(info.paletteCount);
		// paletteCount is one less than the number of entries: 255 means 256. If only 100 of those
		// were read, the line says "palette of 256 entries (100 present)".
		if (info.hasPalette)
			out << ": palette of " << info.paletteCount + 1 << " entries"
			    << (info.paletteEntries < info.paletteCount + 1
			            ? " (" + std::to_string(info.paletteEntries) + " present)"
			            : "");
		else if (info.kitMode)
			out << ": no palette, the mode's own colours";
		out << "\n";
	}
	if (info.kitMode && info.headerComplete) {
		// The height is taken as a signed 16-bit number, and a negative one counts as no rows:
		// 65535 becomes -1 and is shown as 0. unpackPackage reads the height the same way.
		out << "rows: " << info.rowsRead << " of "
		    << std::max<int>(static_cast<int16_t>(info.pictureHeight), 0) << ", " << info.pairs
		    << " pairs in " << info.rowsSize << " bytes; " << info.runsOfOne
		    << " runs of 1, longest run " << info.longestRun;
		if (info.zeroRuns)
			out << ", " << info.zeroRuns << " runs of 0";
		out << "; "
		    << (info.malformedRowCount ? std::to_string(info.malformedRowCount) : std::string("no"))
		    << " malformed rows";
		for (const MalformedRow &m : info.malformedRows)
			out << "\n  row " << m.row << ": runs add up to " << m.total
			    << (m.zeroRun ? ", with a run of 0" : "");
		// malformedRows may hold fewer rows than malformedRowCount counts; the dots show that the
		// list above is not the whole of them.
		if (info.malformedRowCount > info.malformedRows.size())
			out << "\n  ...";
		out << "\n";
	}
	out << "sections:\n";
	for (const SectionSpan &s : info.sections) {
		out << "  " << s.offset << "\t" << s.name;
		// A section's offset counts from the start of the Package, so file.offset is added to
		// index the whole file. The cast makes the byte print as a number, where a stream would
		// write it as a character.
		if (s.name == "SectionCode")
			out << " " << int(file.bytes[file.offset + s.offset]) << " (" << s.note << ")";
		else if (s.name != "END_OF_TEXT")
			out << ", " << s.size << " bytes";
		if (!s.complete)
			out << ", incomplete";
		out << "\n";
	}
	if (info.hasWindow) {
		const TextWindowSpec &w = info.window;
		const char *help = helpBandName(w.helpPlacement);
		// A placement without a name is shown as its number. The string made by to_string lives
		// until the end of this whole statement, so its c_str() must not be kept in a variable for
		// later use.
		out << "window: " << (w.framed ? "framed" : "not framed") << ", help band "
		    << (help ? help : std::to_string(w.helpPlacement).c_str()) << ", left " << w.left
		    << ", top " << w.top << ", right " << w.right << ", bottom " << w.bottom << "; "
		    << info.visibleLines << " visible lines (line height " << info.lineHeight << ")\n";
		out << "colours: window " << int(w.windowColor) << ", text " << int(w.textColor)
		    << ", help band " << int(w.helpBandColor) << ", help text " << int(w.helpTextColor)
		    << ", frame " << int(w.frameColor) << ", shadow " << int(w.shadowColor) << "\n";
	}
	if (info.hasDocument)
		out << "document: " << info.document.size() << " bytes"
		    << (info.documentEnded ? "" : " (no END_OF_TEXT)") << ", " << info.documentLines
		    << " lines, longest " << info.longestLine << " characters"
		    << (info.longestLine > 0 ? " (line " + std::to_string(info.longestLineNumber) + ")"
		                             : "")
		    << "\n";
	// Two separate cases share this line: lines wider than the window, which run on, and lines
	// over LINE_LIMIT, which are cut. Either may occur without the other.
	if (info.hasDocument && (info.linesWiderThanWindow > 0 || info.linesOverLimit > 0)) {
		out << "long lines:";
		if (info.linesWiderThanWindow > 0) {
			// A width below zero is shown as 0.
			out << " " << info.linesWiderThanWindow << " wider than the window's "
			    << std::max(info.windowTextWidth, 0) << " characters (line";
			for (std::size_t i = 0; i < info.widerLines.size(); ++i)
				out << (i ? ", " : info.widerLines.size() > 1 ? "s " : " ") << info.widerLines[i];
			if (static_cast<std::size_t>(info.linesWiderThanWindow) > info.widerLines.size())
				out << ", ...";
			out << ") run on beyond it";
		}
		// The semicolon is needed only when the wider lines were reported before it.
		if (info.linesOverLimit > 0)
			out << (info.linesWiderThanWindow > 0 ? ";" : "") << " " << info.linesOverLimit
			    << " longer than " << LINE_LIMIT << " are cut";
		out << "\n";
	}
	if (info.hasPage) {
		out << "page: ";
		// Without both colour bytes there is no page text to describe, so only "incomplete" is
		// printed.
		if (info.pageColorsComplete)
			out << info.pageText.size() << " bytes of text"
			    << (info.pageEnded ? "" : " (no END_OF_TEXT)") << ", rows 1 to " << info.pageRows
			    << ", " << pageColorText(info.pageBackground, info.pageTextColor);
		else
			out << "incomplete";
		out << "\n";
	}
	out << "ignored trailing bytes: " << info.trailingBytes << "\n";
	// Notes are for information only: they do not stop "limits: all kept" below, and runInfo's
	// check ignores them. Only problems count against the limits.
	for (const Finding &n : info.notes)
		out << "note at " << n.offset << ": " << n.message << "\n";
	if (info.problems.empty())
		out << "limits: all kept\n";
	for (const Finding &p : info.problems)
		out << "problem at " << p.offset << ": " << p.message << "\n";
	if (verdict)
		out << verdict->line() << "\n";
	return out.str();
}

// Gives the same facts as describeText for programs to read. Keys are written in the order they
// are assigned here. The mode, picture, window, document and page keys are null when there is
// nothing to describe, while "player" and "verdict" are left out altogether.
std::string describeJson(const LoadedPackage &file, const PackageInfo &info, const Verdict *verdict)
{
	ordered_json j;
	j["file"] = file.path;
	j["fileSize"] = file.bytes.size();
	j["kind"] = verdict && verdict->webPage ? "web page"
	            : file.announcement         ? "announcement"
	                                        : "package";
	if (file.announcement)
		j["player"] = playerSystem(file);
	j["packageOffset"] = file.offset;
	j["packageSize"] = info.size;
	if (info.size > 0) {
		ordered_json m;
		m["code"] = info.modeCode;
		m["kitMode"] = info.kitMode;
		if (info.kitMode) {
			m["width"] = info.screenWidth;
			m["height"] = info.screenHeight;
			m["colors"] = info.colorCount;
			m["adapter"] = adapterNeeded(info.modeCode);
		}
		j["mode"] = m;
	} else {
		j["mode"] = nullptr;
	}
	if (info.headerComplete) {
		ordered_json p;
		p["width"] = info.pictureWidth;
		p["height"] = info.pictureHeight;
		p["paletteCount"] = info.paletteCount;
		// Both branches are made ordered_json so that the conditional has a single type; a missing
		// palette becomes null.
		p["palette"] = info.hasPalette ? ordered_json{{"entries", info.paletteCount + 1},
		                                              {"entriesPresent", info.paletteEntries}}
		                               : ordered_json(nullptr);
		if (info.kitMode) {
			ordered_json rows;
			rows["offset"] = info.rowsOffset;
			rows["bytes"] = info.rowsSize;
			rows["rows"] = info.rowsRead;
			rows["pairs"] = info.pairs;
			rows["runsOfOne"] = info.runsOfOne;
			rows["runsOfZero"] = info.zeroRuns;
			rows["longestRun"] = info.longestRun;
			rows["complete"] = info.pictureComplete;
			// This is the full count; "firstMalformedRows" below lists only the rows that were
			// kept, which may be fewer.
			rows["malformedRows"] = info.malformedRowCount;
			ordered_json first = ordered_json::array();
			for (const MalformedRow &m : info.malformedRows)
				first.push_back({{"row", m.row}, {"total", m.total}, {"zeroRun", m.zeroRun}});
			rows["firstMalformedRows"] = first;
			p["rows"] = rows;
		}
		j["picture"] = p;
	} else {
		j["picture"] = nullptr;
	}
	ordered_json sections = ordered_json::array();
	for (const SectionSpan &s : info.sections) {
		ordered_json e{
		    {"name", s.name}, {"offset", s.offset}, {"size", s.size}, {"complete", s.complete}};
		// The code is read from the file itself, with the section's offset moved by the Package's
		// own, as in describeText.
		if (s.name == "SectionCode") {
			e["code"] = file.bytes[file.offset + s.offset];
			e["meaning"] = s.note;
		}
		sections.push_back(e);
	}
	j["sections"] = sections;
	if (info.hasWindow) {
		const TextWindowSpec &w = info.window;
		ordered_json win;
		win["framed"] = w.framed;
		win["helpPlacement"] = w.helpPlacement;
		win["left"] = w.left;
		win["top"] = w.top;
		win["right"] = w.right;
		win["bottom"] = w.bottom;
		win["colors"] = windowColors(w);
		win["lineHeight"] = info.lineHeight;
		win["visibleLines"] = info.visibleLines;
		j["window"] = win;
	} else {
		j["window"] = nullptr;
	}
	if (info.hasDocument)
		j["document"] = {{"offset", info.documentOffset},
		                 {"bytes", info.document.size()},
		                 {"ended", info.documentEnded},
		                 {"lines", info.documentLines},
		                 {"longestLine", info.longestLine},
		                 {"longestLineNumber", info.longestLineNumber},
		                 {"linesOverLimit", info.linesOverLimit},
		                 {"windowTextWidth", info.windowTextWidth},
		                 {"linesWiderThanWindow", info.linesWiderThanWindow}};
	else
		j["document"] = nullptr;
	if (info.hasPage) {
		ordered_json page;
		page["offset"] = info.pageOffset;
		page["complete"] = info.pageColorsComplete;
		// The decoded colours and the raw bytes are both given, since decoding loses bits. A text
		// byte of 30 gives text 14, blink true and textByte 30.
		page["background"] = info.pageBackground & 7;
		page["text"] = info.pageTextColor & 15;
		page["blink"] = info.pageTextColor >= 16;
		page["backgroundByte"] = info.pageBackground;
		page["textByte"] = info.pageTextColor;
		page["textBytes"] = info.pageText.size();
		page["ended"] = info.pageEnded;
		page["rows"] = info.pageRows;
		j["page"] = page;
	} else {
		j["page"] = nullptr;
	}
	j["trailingBytes"] = info.trailingBytes;
	j["problems"] = findingsJson(info.problems);
	j["notes"] = findingsJson(info.notes);
	// An empty player id becomes null. A signer is named only when the file is signed and the name
	// is not empty, so "signed" can be true while "signer" is null.
	if (verdict)
		j["verdict"] = {{"player", verdict->playerId.empty() ? ordered_json(nullptr)
		                                                     : ordered_json(verdict->playerId)},
		                {"packageKept", verdict->packageKept},
		                {"verified", verdict->verified()},
		                {"signed", verdict->signedFile},
		                {"signer", verdict->signedFile && !verdict->signer.empty()
		                               ? ordered_json(verdict->signer)
		                               : ordered_json(nullptr)},
		                {"line", verdict->line()}};
	return j.dump(2) + "\n";
}

// Goes from refusals to warnings, then name checks, then contents, with the commit last. A throw
// from any earlier step, such as encoding the picture, leaves before the commit is reached.
void unpackPackage(const LoadedPackage &file, const PackageInfo &info, const std::string &folder,
                   bool force, const std::function<void(const std::string &)> &warn)
{
	// The sizes used below come from the header and the kit mode, so both are required. The first
	// problem found serves as the reason, if there is one.
	if (!info.headerComplete || !info.kitMode)
		throw ToolError(
		    file.path + ": cannot unpack: " +
		    (info.problems.empty() ? std::string("no picture") : info.problems.front().message));
	// Sizes are read as signed 16-bit numbers and cut to the screen. On a screen 640 wide, 700
	// becomes 640, while 65535 is -1 and becomes 0, which is refused below. The message there
	// shows the numbers as stored.
	const int width = std::clamp<int>(static_cast<int16_t>(info.pictureWidth), 0, info.screenWidth);
	const int height =
	    std::clamp<int>(static_cast<int16_t>(info.pictureHeight), 0, info.screenHeight);
	if (width == 0 || height == 0)
		throw ToolError(shown(file.path) + ": cannot unpack: the picture is " +
		                std::to_string(info.pictureWidth) + " x " +
		                std::to_string(info.pictureHeight) + " pixels, nothing to show");
	// Half a reading is no picture to write.
	if (info.outOfMemory ||
	    info.screenPixels.size() < static_cast<std::size_t>(info.screenWidth) *
	                                   static_cast<std::size_t>(info.screenHeight))
		throw std::bad_alloc();
	// Problems do not stop the unpacking by themselves. They are passed on only once the refusals
	// above are behind, so a refused Package gives its error alone.
	for (const Finding &p : info.problems)
		warn(shown(file.path) + ": " + p.message);

	FolderOutput out(folder, force, {file.path});
	// A page counts only with its colours complete. The same flag decides on page.txt and is
	// handed to recipeJson, which keeps the two in agreement.
	const bool document = info.hasDocument;
	const bool page = info.hasPage && info.pageColorsComplete;
	// Names are checked before any contents are made, so a refusal costs no encoding work. A file
	// added below needs its check here, under the same condition.
	for (const char *name : {"picture.png", "announcement.json"})
		out.check(name);
	if (document)
		out.check("document.txt");
	if (page)
		out.check("page.txt");

	// The picture as the player leaves it on the screen, with the colours
	// that each value shows.
	IndexedImage png;
	png.width = width;
	png.height = height;
	png.pixels.resize(static_cast<std::size_t>(width) * height);
	// Copies the top left part of the screen row by row, because the two images have different row
	// lengths. With a screen 640 wide and a picture 100 wide, row 2 starts at 1280 in the source
	// and at 200 in the copy.
	for (int y = 0; y < height; ++y)
		std::copy_n(info.screenPixels.begin() + static_cast<std::ptrdiff_t>(y) * info.screenWidth,
		            width, png.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
	// The DAC keeps a level's low 6 bits: the colours shown.
	for (int i = 0; i < info.colorCount; ++i) {
		const Rgb6 &c = info.shownPalette[i];
		// The mask comes before the widening: a level of 70 is shown as 70 & 63 = 6, and it is 6
		// that gets widened.
		png.palette.push_back({widenLevel(c.r & 63), widenLevel(c.g & 63), widenLevel(c.b & 63)});
	}
	out.add("picture.png", encodeIndexedPng(png));

	// Views the string's characters as bytes without converting them. The length comes from
	// size(), so a zero byte in the text would not end it early.
	const auto add = [&out](const char *name, const std::string &text) {
		out.add(name, std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
	};
	if (document)
		add("document.txt", textToUtf8(info.document, TextKind::Document));
	if (page)
		add("page.txt", textToUtf8(info.pageText, TextKind::Page));
	add(RECIPE_FILE, recipeJson(file, info, page));
	out.commit();
}

// Checks the file, describes it and turns the result into an exit status. A file that is no
// Package fails with or without the check option, and nothing goes to stdout for it.
int runInfo(const InfoOptions &o)
{
	const CheckedFile checked = checkFile(o.file, o.offset);
	const LoadedPackage &file = checked.file;
	const PackageInfo &info = checked.info;
	if (const auto why = notAPackage(file, info)) {
		std::fprintf(stderr, "placard: %s\n", why->c_str());
		return EXIT_FAILED;
	}
	const std::string description = o.json ? describeJson(file, info, &checked.verdict)
	                                       : describeText(file, info, &checked.verdict);
	// The length is given explicitly, and the text is not used as a format string, so a percent
	// sign in a path or message is printed as it is.
	std::fwrite(description.data(), 1, description.size(), stdout);
	// The description is already printed by now, so a failed check still shows what is wrong.
	return o.check && !info.problems.empty() ? EXIT_FAILED : 0;
}

void runUnpack(const UnpackOptions &o, const std::function<void(const std::string &)> &warn)
{
	// Nothing is caught here: a failure to load, inspect or unpack goes to the caller, and the
	// closing message appears only after the commit.
	const LoadedPackage file = loadPackageFile(o.file, o.offset);
	unpackPackage(file, inspectPackage(file), o.folder, o.force, warn);
	std::printf("%s: unpacked into %s\n", o.file.c_str(), o.folder.c_str());
}

} // namespace placard
