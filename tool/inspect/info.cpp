// `placard info`: a Package described, in words or as JSON.
#include "tool/inspect/inspect.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tool/common/kit_modes.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/inspect/verify.h"
#include "tool/package/colors.h"
#include "tool/package/window_colors.h"

using nlohmann::ordered_json;

namespace placard {

namespace {

// The window's colours under announcement.json's names.
ordered_json windowColors(const TextWindowSpec &w)
{
	// An ordered_json keeps the order of insertion, so the colours come out in the order of their
	// WindowColor indices.
	ordered_json colors = ordered_json::object();
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		colors[windowColorKey(i)] = windowColorOf(w, static_cast<WindowColor>(i));
	return colors;
}

// The low four bits of `text` are its colour and a value of 16 or more means blinking; the
// background uses its low three bits. A text byte of 30 is colour 14, blinking, and a background
// byte of 9 is colour 1. The raw bytes are printed as well, since the masks hide the upper bits.
std::string pageColorText(uint8_t background, uint8_t text)
{
	std::string s = std::string(textColorName(text & 15)) + " on " + textColorName(background & 7);
	if (text >= 16)
		s += ", blinking";
	return s + " (bytes " + std::to_string(background) + ", " + std::to_string(text) + ")";
}

ordered_json findingsJson(const std::vector<Finding> &findings)
{
	// Made an array explicitly: without findings it is written as [], where a default value would
	// be null. It also makes each pushed list of two pairs one object.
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
		// Only the bytes before the Package belong to the player, so a PE header is looked for
		// there and not in the Package's data.
		const size_t end = std::min<size_t>(b.size(), file.offset);
		if (end >= 0x40) {
			// The top byte is widened before its shift, because 80h or more shifted by 24 as an
			// int would turn negative. The bytes 80 00 00 00 give 128.
			const size_t pe = b[0x3C] | b[0x3D] << 8 | b[0x3E] << 16 | size_t{b[0x3F]} << 24;
			// `end` is at least 40h here, so end - 4 cannot wrap, and the comparison leaves room
			// for four bytes: with `end` at 512 the last position allowed is 508, which reads
			// bytes 508 to 511.
			if (pe <= end - 4 && b[pe] == 'P' && b[pe + 1] == 'E' && b[pe + 2] == 0 &&
			    b[pe + 3] == 0)
				return "windows";
		}
		return "dos";
	}
	if (b.size() >= 4 && b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F')
		return "linux";
	// describeKind words this and "linux" alike, as a plain "announcement"; only the JSON tells
	// them apart.
	return "unknown";
}

// The first lines of the description: what the file is, its mode and its
// picture.
void describeKind(std::ostream &out, const LoadedPackage &file, const PackageInfo &info,
                  const Verdict *verdict)
{
	out << file.path << ": ";
	// The web page is tested first, so it wins over the announcement flag. Without a verdict a web
	// page cannot be recognised here and is named by the flag alone.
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
	// An empty Package has no mode byte, so the whole line is left out.
	if (info.size > 0) {
		out << "mode " << int(info.modeCode);
		if (info.kitMode)
			out << ": " << info.screenWidth << " x " << info.screenHeight << ", " << info.colorCount
			    << " colours (needs " << adapterNeeded(info.modeCode) << ")";
		else
			out << ": not a video mode";
		out << "\n";
	}
	if (info.headerComplete) {
		out << "picture: " << info.pictureWidth << " x " << info.pictureHeight << ", paletteCount "
		    << int(info.paletteCount);
		// paletteCount is one less than the number of entries. A count of 15 with 10 entries read
		// gives "palette of 16 entries (10 present)".
		if (info.hasPalette)
			out << ": palette of " << info.paletteCount + 1 << " entries"
			    << (info.paletteEntries < info.paletteCount + 1
			            ? " (" + std::to_string(info.paletteEntries) + " present)"
			            : "");
		else if (info.kitMode)
			out << ": no palette, the mode's own colours";
		out << "\n";
	}
}

// The picture's rows as they were read.
void describeRows(std::ostream &out, const PackageInfo &info)
{
	if (info.kitMode && info.headerComplete) {
		// The height is taken as a signed 16-bit number, and a negative one is shown as 0: 65535
		// becomes -1, so the line reads "of 0".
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
		// The list can hold fewer rows than were counted; the dots say that there are more.
		if (info.malformedRowCount > info.malformedRows.size())
			out << "\n  ...";
		out << "\n";
	}
}

// The sections of the Package, where each begins.
void describeSections(std::ostream &out, const LoadedPackage &file, const PackageInfo &info)
{
	out << "sections:\n";
	for (const SectionSpan &s : info.sections) {
		out << "  " << s.offset << "\t" << s.name;
		// Section offsets count from the start of the Package, so file.offset is added to reach
		// the byte in the file. That byte must lie within file.bytes, as the index is not checked
		// here.
		if (s.name == "SectionCode")
			out << " " << int(file.bytes[file.offset + s.offset]) << " (" << s.note << ")";
		else if (s.name != "END_OF_TEXT")
			out << ", " << s.size << " bytes";
		if (!s.complete)
			out << ", incomplete";
		out << "\n";
	}
}

// The text window, its colours and its document.
void describeWindow(std::ostream &out, const PackageInfo &info)
{
	if (info.hasWindow) {
		const TextWindowSpec &w = info.window;
		const char *help = helpBandName(w.helpPlacement);
		// A placement without a name is shown as its number. The temporary string behind c_str()
		// lives until the end of this whole statement, so splitting the statement after that
		// operand would leave `help` text pointing at freed memory.
		out << "window: " << (w.framed ? "framed" : "not framed") << ", help band "
		    << (help ? help : std::to_string(w.helpPlacement).c_str()) << ", left " << w.left
		    << ", top " << w.top << ", right " << w.right << ", bottom " << w.bottom << "; "
		    << info.visibleLines << " visible lines (line height " << info.lineHeight << ")\n";
		out << "colours: window " << int(w.windowColor) << ", text " << int(w.textColor)
		    << ", help band " << int(w.helpBandColor) << ", help text " << int(w.helpTextColor)
		    << ", frame " << int(w.frameColor) << ", shadow " << int(w.shadowColor) << "\n";
	}
	// The longest line's number is given only when that line has characters; in a document of
	// empty lines there is none worth naming.
	if (info.hasDocument)
		out << "document: " << info.document.size() << " bytes"
		    << (info.documentEnded ? "" : " (no END_OF_TEXT)") << ", " << info.documentLines
		    << " lines, longest " << info.longestLine << " characters"
		    << (info.longestLine > 0 ? " (line " + std::to_string(info.longestLineNumber) + ")"
		                             : "")
		    << "\n";
	if (info.hasDocument && (info.linesWiderThanWindow > 0 || info.linesOverLimit > 0)) {
		out << "long lines:";
		if (info.linesWiderThanWindow > 0) {
			// The width can be negative, for a window too narrow for text, and is then shown as 0.
			out << " " << info.linesWiderThanWindow << " wider than the window's "
			    << std::max(info.windowTextWidth, 0) << " characters (line";
			for (std::size_t i = 0; i < info.widerLines.size(); ++i)
				out << (i ? ", " : info.widerLines.size() > 1 ? "s " : " ") << info.widerLines[i];
			if (static_cast<std::size_t>(info.linesWiderThanWindow) > info.widerLines.size())
				out << ", ...";
			out << ") run on beyond it";
		}
		// The semicolon is written only when the wider lines came before it, so either part can
		// stand alone.
		if (info.linesOverLimit > 0)
			out << (info.linesWiderThanWindow > 0 ? ";" : "") << " " << info.linesOverLimit
			    << " longer than " << LINE_LIMIT << " are cut";
		out << "\n";
	}
}

// The nullptr becomes a JSON null, so the key stays in the description even for an empty Package.
// A code that is no kit mode still gives an object, with only `code` and `kitMode`. The window,
// document and page use the same null for an absent part.
ordered_json modeJson(const PackageInfo &info)
{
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
		return m;
	} else {
		return nullptr;
	}
}

// Null when the header is cut short. `rows` behaves differently from `palette`: outside a kit mode
// its key is missing, not null, so a reader has to test for it.
ordered_json pictureJson(const PackageInfo &info)
{
	if (info.headerComplete) {
		ordered_json p;
		p["width"] = info.pictureWidth;
		p["height"] = info.pictureHeight;
		p["paletteCount"] = info.paletteCount;
		// Both arms are made ordered_json because the conditional needs one common type.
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
			rows["malformedRows"] = info.malformedRowCount;
			// An explicit array, so that a picture without malformed rows gives [] and not null.
			// It can be shorter than the count in `malformedRows`.
			ordered_json first = ordered_json::array();
			for (const MalformedRow &m : info.malformedRows)
				first.push_back({{"row", m.row}, {"total", m.total}, {"zeroRun", m.zeroRun}});
			rows["firstMalformedRows"] = first;
			p["rows"] = rows;
		}
		return p;
	} else {
		return nullptr;
	}
}

ordered_json sectionsJson(const LoadedPackage &file, const PackageInfo &info)
{
	ordered_json sections = ordered_json::array();
	for (const SectionSpan &s : info.sections) {
		// A braced list of pairs that each start with a string becomes an object. The offsets
		// count from the Package, so a reader adds `packageOffset` to find a section in the file.
		ordered_json e{
		    {"name", s.name}, {"offset", s.offset}, {"size", s.size}, {"complete", s.complete}};
		if (s.name == "SectionCode") {
			e["code"] = file.bytes[file.offset + s.offset];
			e["meaning"] = s.note;
		}
		sections.push_back(e);
	}
	return sections;
}

ordered_json windowJson(const PackageInfo &info)
{
	if (info.hasWindow) {
		const TextWindowSpec &w = info.window;
		ordered_json win;
		win["framed"] = w.framed;
		// The raw number, where describeWindow prints the placement's name if it has one.
		win["helpPlacement"] = w.helpPlacement;
		win["left"] = w.left;
		win["top"] = w.top;
		win["right"] = w.right;
		win["bottom"] = w.bottom;
		win["colors"] = windowColors(w);
		win["lineHeight"] = info.lineHeight;
		win["visibleLines"] = info.visibleLines;
		return win;
	} else {
		return nullptr;
	}
}

ordered_json documentJson(const PackageInfo &info)
{
	if (info.hasDocument)
		return {{"offset", info.documentOffset},
		        {"bytes", info.document.size()},
		        {"ended", info.documentEnded},
		        {"lines", info.documentLines},
		        {"longestLine", info.longestLine},
		        {"longestLineNumber", info.longestLineNumber},
		        {"linesOverLimit", info.linesOverLimit},
		        {"windowTextWidth", info.windowTextWidth},
		        {"linesWiderThanWindow", info.linesWiderThanWindow}};
	else
		return nullptr;
}

// The colours are split as in pageColorText, with the raw bytes beside them: a text byte of 30
// gives text 14, blink true and textByte 30. Unlike the text description, which prints only
// "incomplete", this writes the colour fields even then, so `complete` has to be read before them.
ordered_json pageJson(const PackageInfo &info)
{
	if (info.hasPage) {
		ordered_json page;
		page["offset"] = info.pageOffset;
		page["complete"] = info.pageColorsComplete;
		page["background"] = info.pageBackground & 7;
		page["text"] = info.pageTextColor & 15;
		page["blink"] = info.pageTextColor >= 16;
		page["backgroundByte"] = info.pageBackground;
		page["textByte"] = info.pageTextColor;
		page["textBytes"] = info.pageText.size();
		page["ended"] = info.pageEnded;
		page["rows"] = info.pageRows;
		return page;
	} else {
		return nullptr;
	}
}

} // namespace

std::string describeText(const LoadedPackage &file, const PackageInfo &info, const Verdict *verdict)
{
	std::ostringstream out;
	describeKind(out, file, info, verdict);
	describeRows(out, info);
	describeSections(out, file, info);
	describeWindow(out, info);
	if (info.hasPage) {
		out << "page: ";
		if (info.pageColorsComplete)
			out << info.pageText.size() << " bytes of text"
			    << (info.pageEnded ? "" : " (no END_OF_TEXT)") << ", rows 1 to " << info.pageRows
			    << ", " << pageColorText(info.pageBackground, info.pageTextColor);
		else
			out << "incomplete";
		out << "\n";
	}
	out << "ignored trailing bytes: " << info.trailingBytes << "\n";
	for (const Finding &n : info.notes)
		out << "note at " << n.offset << ": " << n.message << "\n";
	// Only problems count against the limits; notes are printed above and leave this line
	// standing.
	if (info.problems.empty())
		out << "limits: all kept\n";
	for (const Finding &p : info.problems)
		out << "problem at " << p.offset << ": " << p.message << "\n";
	if (verdict)
		out << verdict->line() << "\n";
	return out.str();
}

std::string describeJson(const LoadedPackage &file, const PackageInfo &info, const Verdict *verdict)
{
	ordered_json j;
	j["file"] = file.path;
	j["fileSize"] = file.bytes.size();
	j["kind"] = verdict && verdict->webPage ? "web page"
	            : file.announcement         ? "announcement"
	                                        : "package";
	// The key is left out, not null, for a file that is not an announcement.
	if (file.announcement)
		j["player"] = playerSystem(file);
	j["packageOffset"] = file.offset;
	j["packageSize"] = info.size;
	j["mode"] = modeJson(info);
	j["picture"] = pictureJson(info);
	j["sections"] = sectionsJson(file, info);
	j["window"] = windowJson(info);
	j["document"] = documentJson(info);
	j["page"] = pageJson(info);
	j["trailingBytes"] = info.trailingBytes;
	j["problems"] = findingsJson(info.problems);
	j["notes"] = findingsJson(info.notes);
	// `signer` is null both for an unsigned file and for a signed one whose signer is empty;
	// `signed` tells the two apart.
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
	// dump throws on a string that is not valid UTF-8, so text put into a new field must be UTF-8.
	return j.dump(2) + "\n";
}

int runInfo(const InfoOptions &o)
{
	const CheckedFile checked = checkFile(o.file, o.offset);
	const LoadedPackage &file = checked.file;
	const PackageInfo &info = checked.info;
	// The reason goes to stderr and nothing to stdout, so a script reading the JSON never gets
	// half a description.
	if (const auto why = notAPackage(file, info)) {
		std::fprintf(stderr, "placard: %s\n", why->c_str());
		return EXIT_FAILED;
	}
	const std::string description = o.json ? describeJson(file, info, &checked.verdict)
	                                       : describeText(file, info, &checked.verdict);
	std::fwrite(description.data(), 1, description.size(), stdout);
	// The description is already written when the status is chosen. Problems change the status
	// only with `check`, and notes never do.
	return o.check && !info.problems.empty() ? EXIT_FAILED : 0;
}

} // namespace placard
