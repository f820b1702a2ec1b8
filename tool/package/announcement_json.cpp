// announcement.json read and written: one table of its keys, the checks
// of every value that build --from reads, and the form that unpack writes.
#include "tool/package/announcement_json.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>
#include <sstream>

#include <nlohmann/json.hpp>

#include "package/package_format.h"
#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/package/colors.h"

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace placard {

namespace {

// The keys of announcement.json: what recipeJson writes, and all that
// readRecipe takes.
namespace key {
// A new key also has to go into the list of its object below, or onlyKnownKeys refuses the file
// that holds it.
constexpr const char *MODE = "mode";
constexpr const char *PICTURE = "picture";
constexpr const char *PALETTE_COUNT = "paletteCount";
constexpr const char *PALETTE = "palette";
constexpr const char *WINDOW = "window";
constexpr const char *DOCUMENT = "document";
constexpr const char *DOCUMENT_LINE_ENDS = "documentLineEnds";
constexpr const char *DOCUMENT_HIDDEN_BYTES = "documentHiddenBytes";
constexpr const char *PAGE = "page";
constexpr const char *LEFT = "left";
constexpr const char *TOP = "top";
constexpr const char *RIGHT = "right";
constexpr const char *BOTTOM = "bottom";
constexpr const char *FRAMED = "framed";
constexpr const char *HELP_BAND = "helpBand";
constexpr const char *COLORS = "colors";
constexpr const char *FILE = "file";
constexpr const char *BACKGROUND = "background";
constexpr const char *TEXT = "text";
constexpr const char *BLINK = "blink";
constexpr const char *LINE_ENDS = "lineEnds";
constexpr const char *ZERO_BYTES = "zeroBytes";
} // namespace key

// The keys that each object may hold.
const std::vector<std::string> TOP_KEYS = {
    key::MODE,   key::PICTURE,  key::PALETTE_COUNT,      key::PALETTE,
    key::WINDOW, key::DOCUMENT, key::DOCUMENT_LINE_ENDS, key::DOCUMENT_HIDDEN_BYTES,
    key::PAGE};
const std::vector<std::string> WINDOW_KEYS = {key::LEFT,   key::TOP,       key::RIGHT, key::BOTTOM,
                                              key::FRAMED, key::HELP_BAND, key::COLORS};
const std::vector<std::string> PAGE_KEYS = {key::FILE,  key::BACKGROUND, key::TEXT,
                                            key::BLINK, key::LINE_ENDS,  key::ZERO_BYTES};
// In the order of Recipe's rect, which readWindow fills by the same index.
constexpr const char *EDGES[] = {key::LEFT, key::TOP, key::RIGHT, key::BOTTOM};

// Built from windowColorKey, as are the reading in readWindow and the writing in windowJson, so
// the three agree on the names.
std::vector<std::string> colorKeys()
{
	std::vector<std::string> keys;
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		keys.push_back(windowColorKey(i));
	return keys;
}

// How deep announcement.json's objects and lists may nest: unpack writes
// three levels (a palette's entries in the list at the top level), and a
// value nested many thousand levels deep would take the recursion of every
// step that walks it (its echo in a message among them) past the stack.
constexpr int RECIPE_DEPTH_LIMIT = 16;

// The JSON of announcement.json, refusing a key that appears twice in one
// object (JSON parsers differ in which of the two they take) and nesting
// deeper than RECIPE_DEPTH_LIMIT, which the parser meets before it holds
// more than that many levels.
json parseRecipeText(const std::string &text, const std::string &path)
{
	// `seen` and `where` grow and shrink together, one entry for each open object, so their last
	// entries belong to the innermost one. Lists have no entry.
	std::vector<std::vector<std::string>> seen; // the keys of each open object
	std::vector<std::string> where;             // each open object's name
	std::string lastKey;
	// `depth` is the number of levels already open, 0 for the outermost. Sixteen levels therefore
	// pass, and the seventeenth is refused before it is opened.
	const json::parser_callback_t check = [&](int depth, json::parse_event_t event, json &parsed) {
		switch (event) {
		case json::parse_event_t::array_start:
			if (depth >= RECIPE_DEPTH_LIMIT)
				throw ToolError(shown(path) + ": lists and objects nested deeper than " +
				                std::to_string(RECIPE_DEPTH_LIMIT) + " levels; unpack writes 3");
			break;
		case json::parse_event_t::object_start:
			if (depth >= RECIPE_DEPTH_LIMIT)
				throw ToolError(shown(path) + ": lists and objects nested deeper than " +
				                std::to_string(RECIPE_DEPTH_LIMIT) + " levels; unpack writes 3");
			where.push_back(where.empty() ? std::string("the top level")
			                              : "\"" + shown(lastKey) + "\"");
			// The name pushed just before comes from lastKey, which still holds the key whose
			// value this object is; the object's own keys overwrite it only later.
			seen.emplace_back();
			break;
		case json::parse_event_t::object_end:
			if (!seen.empty())
				seen.pop_back(), where.pop_back();
			break;
		// The parser hands over the key with its escapes resolved, so two spellings of the same
		// key count as a repeat. A key comes only inside an open object, so `seen` has a last
		// entry here.
		case json::parse_event_t::key: {
			lastKey = parsed.get<std::string>();
			std::vector<std::string> &keys = seen.back();
			if (std::find(keys.begin(), keys.end(), lastKey) != keys.end())
				throw ToolError(shown(path) + ": the key \"" + shown(lastKey) +
				                "\" appears twice in " + where.back() + "; give it once");
			keys.push_back(lastKey);
			break;
		}
		default:
			break;
		}
		// True keeps the value; false would make the parser drop it from the result.
		return true;
	};
	return json::parse(text, check);
}

// Checks of the values in announcement.json, each naming its field.
class RecipeReader {
public:
	explicit RecipeReader(std::string path) : path_(std::move(path)) {}

	// Never returns, so the checks that call it can go on to use the value without a branch for
	// failure.
	[[noreturn]] void fail(const std::string &what) const
	{
		throw ToolError(shown(path_) + ": " + what);
	}

	// An unknown key is an error, named with the nearest known one: a
	// misspelt key would otherwise be left out without a word.
	void onlyKnownKeys(const json &object, const std::vector<std::string> &known,
	                   const std::string &where) const
	{
		for (const auto &item : object.items())
			if (std::find(known.begin(), known.end(), item.key()) == known.end())
				fail("unknown key \"" + shown(item.key()) + "\" in " + where +
				     "; the nearest known one is \"" + nearestName(item.key(), known) + "\"");
	}

	// Takes one name for all line ends, stored in `all`, or a list with one name for each, stored
	// in `each`: the two forms that lineEndsJson writes.
	RecordedLineEnds lineEnds(const json &v, const std::string &field) const
	{
		RecordedLineEnds ends;
		LineEnd end{};
		if (v.is_string()) {
			if (!parseLineEnd(v.get<std::string>(), end))
				fail(field + " " + shown(v.dump()) + " is not crlf, lf or cr");
			ends.all = end;
			return ends;
		}
		if (!v.is_array())
			fail(field + " must be crlf, lf, cr or a list of them, one for each line end");
		for (const json &e : v) {
			// The type is tested first, because get<std::string> on another type would throw the
			// library's own error, which does not name the field.
			if (!e.is_string() || !parseLineEnd(e.get<std::string>(), end))
				fail(field + " holds " + shown(e.dump()) + ", which is not crlf, lf or cr");
			ends.each.push_back(end);
		}
		// Tells a list from a single name even when the list is empty.
		ends.listed = true;
		return ends;
	}

	// Takes whole numbers only: 3.0 is a floating-point value to the parser and is refused. `lo`
	// must not be above 0 nor `hi` below it, since an unsigned value is compared with `hi` alone,
	// and both must fit an int.
	int integer(const json &v, const std::string &field, int64_t lo, int64_t hi) const
	{
		const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
		if (!v.is_number_integer())
			fail(field + " " + shown(v.dump()) + " is not a whole number from " + range);
		// Unsigned values are compared as such, because a large one would turn negative as
		// int64_t: 18446744073709551615 would read as -1 and pass a range that begins at -32768.
		const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(hi)
		                                         : v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
		if (!fits)
			fail(field + " " + shown(v.dump()) + " is outside " + range);
		return static_cast<int>(v.get<int64_t>());
	}

	std::string fileName(const json &v, const std::string &field) const
	{
		if (!v.is_string())
			fail(field + " " + shown(v.dump()) + " is not a file name");
		const std::string name = v.get<std::string>();
		// A zero byte would end the name early wherever it is passed on as a C string, and another
		// file than the one named would be opened.
		if (name.empty() || name.find('\0') != std::string::npos)
			fail(field + " " + shown(v.dump()) + " is not a file name");
		return name;
	}

	bool flag(const json &object, const char *key, const std::string &field) const
	{
		// A missing key means false, but a key that is present must hold true or false; null is
		// refused.
		if (!object.contains(key))
			return false;
		const json &v = object.at(key);
		if (!v.is_boolean())
			fail(field + " " + shown(v.dump()) + " is not true or false");
		return v.get<bool>();
	}

private:
	std::string path_;
};

// documentHiddenBytes as unpack writes it, runs of bytes by their offset
// ("120:1b 300:0707"), or as it wrote it before, [offset, byte] pairs:
// either by rising offset.
std::vector<std::pair<std::size_t, uint8_t>> readHiddenBytes(const json &h,
                                                             const RecipeReader &check)
{
	std::vector<std::pair<std::size_t, uint8_t>> hidden;
	// Strictly rising, so an offset given twice is refused as well. Both forms share this test.
	const auto rising = [&](std::size_t at) { return hidden.empty() || at > hidden.back().first; };
	if (h.is_string()) {
		std::istringstream runs(h.get<std::string>());
		for (std::string run; runs >> run;) {
			// Without a colon, find gives npos, which becomes the length of the run; the test of
			// colon + 1 below then fails.
			const std::size_t colon = std::min(run.find(':'), run.size());
			std::size_t at = 0;
			const auto [end, ec] = std::from_chars(run.data(), run.data() + colon, at);
			// The offset must be digits up to the colon, and an even, non-zero number of hex
			// digits must follow. In "300:0707" the colon is at 3 and the length is 8, which
			// leaves 4 digits: the bytes for 300 and 301.
			bool fits = colon > 0 && colon + 1 < run.size() && ec == std::errc() &&
			            end == run.data() + colon && (run.size() - colon - 1) % 2 == 0;
			for (std::size_t i = colon + 1; fits && i < run.size(); i += 2, ++at) {
				unsigned byte = 0;
				// from_chars stops at the first character that is no hex digit, so the end is
				// checked too: "1g" would otherwise pass as 1. "1b" gives 27, below the limit of
				// 32.
				const auto [e, c] = std::from_chars(run.data() + i, run.data() + i + 2, byte, 16);
				fits = c == std::errc() && e == run.data() + i + 2 && byte < 32 &&
				       at < BLOCK_SIZE && rising(at);
				if (fits)
					hidden.emplace_back(at, static_cast<uint8_t>(byte));
			}
			if (!fits)
				check.fail("documentHiddenBytes holds \"" + run.substr(0, 40) +
				           "\", which is not OFFSET:HEX: the document's offset (0 to " +
				           std::to_string(BLOCK_SIZE - 1) +
				           ") and the bytes from it, 00 to 1f, by rising offset");
		}
		// The text form is complete here; what follows reads the list of pairs.
		return hidden;
	}
	const auto bad = [&] {
		check.fail("documentHiddenBytes must be runs of OFFSET:HEX, or a list of [offset, byte] "
		           "pairs, by rising offset");
	};
	if (!h.is_array())
		bad();
	for (const json &pair : h) {
		// bad() does not come back, because check.fail throws, so pair[0] and pair[1] are reached
		// only for a list of two.
		if (!pair.is_array() || pair.size() != 2)
			bad();
		const auto at = static_cast<std::size_t>(
		    check.integer(pair[0], "documentHiddenBytes", 0, BLOCK_SIZE - 1));
		const auto byte =
		    static_cast<uint8_t>(check.integer(pair[1], "documentHiddenBytes", 0, 31));
		if (!rising(at))
			bad();
		hidden.emplace_back(at, byte);
	}
	return hidden;
}

std::vector<Rgb6> readPalette(const json &p, const RecipeReader &check)
{
	if (!p.is_array() || p.size() > 256)
		check.fail("palette must be a list of at most 256 [red, green, blue] levels");
	std::vector<Rgb6> levels;
	for (const json &e : p) {
		if (!e.is_array() || e.size() != 3)
			check.fail("palette holds " + shown(e.dump()) + ", which is not [red, green, blue]");
		// Levels up to 255 are accepted, not only up to 63, because rawPalette records a palette
		// just when it has such levels or more entries than the mode has colours.
		levels.push_back({static_cast<uint8_t>(check.integer(e[0], "palette", 0, 255)),
		                  static_cast<uint8_t>(check.integer(e[1], "palette", 0, 255)),
		                  static_cast<uint8_t>(check.integer(e[2], "palette", 0, 255))});
	}
	return levels;
}

// Nothing when the key is missing, which differs from the name "none". A number is accepted
// besides the names because windowJson writes one for a placement that has no name.
std::optional<int> readHelpBand(const json &w, const RecipeReader &check)
{
	if (!w.contains(key::HELP_BAND))
		return std::nullopt;
	const json &h = w.at(key::HELP_BAND);
	if (!h.is_string())
		return check.integer(h, "window.helpBand", 0, 255);
	const std::string s = h.get<std::string>();
	const int placement = helpPlacementNamed(s);
	// helpPlacementNamed answers an unknown name with a negative number.
	if (placement < 0)
		check.fail("window.helpBand \"" + shown(s) + "\" is not top, bottom or none");
	return placement;
}

void readWindow(const json &w, const RecipeReader &check, Recipe &r)
{
	if (!w.is_object())
		check.fail("window must be an object or null");
	check.onlyKnownKeys(w, WINDOW_KEYS, "window");
	r.hasWindow = true;
	std::array<int, 4> rect{};
	// All four edges are required; there is no default for any of them. The range is that of a
	// signed 16-bit number.
	for (std::size_t i = 0; i < 4; ++i) {
		const std::string field = std::string("window.") + EDGES[i];
		if (!w.contains(EDGES[i]))
			check.fail(field + " is missing");
		rect[i] = check.integer(w.at(EDGES[i]), field, -32768, 32767);
	}
	r.rect = rect;
	r.framed = check.flag(w, key::FRAMED, "window.framed");
	r.helpPlacement = readHelpBand(w, check);
	// The colours are optional, and so is each of them: one that is not given leaves its entry in
	// r.colors untouched.
	if (!w.contains(key::COLORS))
		return;
	const json &colors = w.at(key::COLORS);
	if (!colors.is_object())
		check.fail("window.colors must be an object");
	check.onlyKnownKeys(colors, colorKeys(), "window.colors");
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		if (colors.contains(windowColorKey(i))) {
			const json &c = colors.at(windowColorKey(i));
			const std::string field = std::string("window.colors.") + windowColorKey(i);
			// Names and numbers are both kept as text, so 14 becomes "14". A number is checked
			// here, while a name is taken over as it stands.
			r.colors[i] = c.is_string() ? c.get<std::string>()
			                            : std::to_string(check.integer(c, field, 0, 255));
		}
}

void readPage(const json &p, const RecipeReader &check, Recipe &r)
{
	if (!p.is_object())
		check.fail("page must be an object or null");
	check.onlyKnownKeys(p, PAGE_KEYS, "page");
	r.hasPage = true;
	// A page without a file name uses the name that unpack writes.
	r.page = p.contains(key::FILE) ? check.fileName(p.at(key::FILE), "page.file") : PAGE_FILE;
	// Leaves `out` alone when the key is missing, so that a colour not given can be told from
	// colour 0.
	const auto colour = [&](const char *name, std::optional<int> &out) {
		if (!p.contains(name))
			return;
		const json &c = p.at(name);
		const std::string field = std::string("page.") + name;
		out =
		    c.is_string() ? textColorByName(c.get<std::string>()) : check.integer(c, field, 0, 255);
		// Only an unknown name can be negative here, since a number has already passed the range
		// from 0 to 255.
		if (*out < 0)
			check.fail(field + " is not a colour");
	};
	colour(key::BACKGROUND, r.pageBackground);
	colour(key::TEXT, r.pageText);
	r.pageBlink = check.flag(p, key::BLINK, "page.blink");
	if (p.contains(key::LINE_ENDS))
		r.pageLineEnds = check.lineEnds(p.at(key::LINE_ENDS), "page.lineEnds");
	if (p.contains(key::ZERO_BYTES)) {
		const json &z = p.at(key::ZERO_BYTES);
		if (!z.is_array())
			check.fail("page.zeroBytes must be a list of the page's byte offsets");
		// Offsets into the page's text, as pageJson lists them; the highest is the last byte that
		// a page of PAGE_BYTES_LIMIT bytes can have.
		for (const json &at : z)
			r.pageZeroBytes.push_back(static_cast<std::size_t>(
			    check.integer(at, "page.zeroBytes", 0, PAGE_BYTES_LIMIT - 1)));
	}
}

Recipe readTopLevel(const json &j, const RecipeReader &check)
{
	Recipe r;
	if (!j.is_object())
		check.fail("the top level must be an object");
	// Comes before the test for a missing mode, so that a misspelt "mdoe" is reported as an
	// unknown key with its nearest match and not as a missing "mode".
	check.onlyKnownKeys(j, TOP_KEYS, "the top level");
	if (!j.contains(key::MODE))
		check.fail("\"mode\" is missing");
	r.mode = check.integer(j.at(key::MODE), "mode", 0, 255);
	r.picture =
	    j.contains(key::PICTURE) ? check.fileName(j.at(key::PICTURE), "picture") : PICTURE_FILE;
	// One less than the number of palette entries, as the test in rawPalette shows: 255 stands for
	// 256 entries.
	if (j.contains(key::PALETTE_COUNT))
		r.paletteCount = check.integer(j.at(key::PALETTE_COUNT), "paletteCount", 0, 255);
	// null means the same as no key at all: no window. The document's name is read only together
	// with a window.
	if (j.contains(key::WINDOW) && !j.at(key::WINDOW).is_null()) {
		readWindow(j.at(key::WINDOW), check, r);
		r.document = j.contains(key::DOCUMENT) ? check.fileName(j.at(key::DOCUMENT), "document")
		                                       : DOCUMENT_FILE;
	}
	if (j.contains(key::PAGE) && !j.at(key::PAGE).is_null())
		readPage(j.at(key::PAGE), check, r);
	if (j.contains(key::DOCUMENT_LINE_ENDS))
		r.documentLineEnds = check.lineEnds(j.at(key::DOCUMENT_LINE_ENDS), "documentLineEnds");
	if (j.contains(key::DOCUMENT_HIDDEN_BYTES))
		r.documentHiddenBytes = readHiddenBytes(j.at(key::DOCUMENT_HIDDEN_BYTES), check);
	if (j.contains(key::PALETTE))
		r.palette = readPalette(j.at(key::PALETTE), check);
	return r;
}

} // namespace

// Works in two steps, each with its own message: text that is not JSON, then JSON whose content
// does not fit. A ToolError from either step already names the file and the field, and passes both
// handlers unchanged.
Recipe recipeFromText(const std::string &text, const std::string &path)
{
	json j;
	try {
		j = parseRecipeText(text, path);
	} catch (const json::exception &e) {
		throw ToolError(shown(path) + ": not valid JSON (" + shown(e.what()) + ")");
	}
	const RecipeReader check(path);
	try {
		return readTopLevel(j, check);
	} catch (const json::exception &e) {
		// The last resort for a type error of the library that no check caught. fail throws, so no
		// return is needed after it.
		check.fail("unexpected content (" + shown(e.what()) + ")");
	}
}

Recipe readRecipe(const std::string &folder)
{
	const std::string path = (fs::path(folder) / RECIPE_FILE).string();
	// The limit bounds how much is read before any of it is parsed, and the path goes along for
	// the messages.
	return recipeFromText(readTextFile(path, RECIPE_READ_LIMIT), path);
}

namespace {

// The line ends of a document or a page: nothing when all are CR LF, as
// the build writes them; one name when all are alike, else one for each.
ordered_json lineEndsJson(const std::vector<uint8_t> &text)
{
	const std::vector<LineEnd> ends = lineEndsOf(text);
	// Also true for a text without any line end, so ends.front() below is reached only when there
	// is one. The null returned here makes the callers leave the key out.
	if (std::all_of(ends.begin(), ends.end(), [](LineEnd e) { return e == LineEnd::CrLf; }))
		return nullptr;
	if (std::all_of(ends.begin(), ends.end(), [&](LineEnd e) { return e == ends.front(); }))
		return lineEndName(ends.front());
	ordered_json list = ordered_json::array();
	for (const LineEnd e : ends)
		list.push_back(lineEndName(e));
	return list;
}

// The Package's palette levels as they are, when picture.png cannot hold
// them: a level above 63, or entries beyond the mode's colours.
ordered_json rawPalette(const LoadedPackage &file, const PackageInfo &info)
{
	// paletteCount is one less than the number of entries. When the two disagree, the palette is
	// not there in full, and no list is written.
	if (!info.hasPalette || info.paletteEntries != info.paletteCount + 1)
		return nullptr;
	const auto section = std::find_if(info.sections.begin(), info.sections.end(),
	                                  [](const SectionSpan &s) { return s.name == "palette"; });
	if (section == info.sections.end())
		return nullptr;
	// The section's offset counts from the start of the Package, so the Package's own offset in
	// the file is added.
	const std::span<const uint8_t> levels =
	    file.bytes.subspan(file.offset + section->offset, section->size);
	const bool above63 =
	    std::any_of(levels.begin(), levels.end(), [](uint8_t l) { return l > 63; });
	// In a mode of 16 colours, 16 entries with levels up to 63 need no list; a single level of 64,
	// or a 17th entry, brings in the whole palette.
	if (!above63 && info.paletteEntries <= info.colorCount)
		return nullptr;
	ordered_json list = ordered_json::array();
	// Three bytes an entry; the bound keeps the last read within the section.
	for (std::size_t i = 0; i + 2 < levels.size(); i += 3)
		list.push_back(ordered_json::array({levels[i], levels[i + 1], levels[i + 2]}));
	return list;
}

ordered_json windowJson(const TextWindowSpec &w)
{
	ordered_json win;
	// ordered_json keeps the keys in the order in which they are set, so the order of these lines
	// is the order in the file.
	win[key::LEFT] = w.left;
	win[key::TOP] = w.top;
	win[key::RIGHT] = w.right;
	win[key::BOTTOM] = w.bottom;
	win[key::FRAMED] = w.framed;
	// helpBandName gives null for a placement without a name. The number is then written, so that
	// the value comes through readHelpBand unchanged.
	if (const char *name = helpBandName(w.helpPlacement))
		win[key::HELP_BAND] = name;
	else
		win[key::HELP_BAND] = w.helpPlacement;
	ordered_json colors = ordered_json::object();
	// The index serves both as the key's number and as a WindowColor, so the two must keep the
	// same order.
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		colors[windowColorKey(i)] = windowColorOf(w, static_cast<WindowColor>(i));
	win[key::COLORS] = colors;
	return win;
}

ordered_json pageJson(const PackageInfo &info)
{
	// The text colour holds two things: the low four bits are the colour, and a value from 16 up
	// means blinking. 30 gives text 14 and blink true. Of the background only the low three bits
	// are written.
	ordered_json p = {{key::FILE, PAGE_FILE},
	                  {key::BACKGROUND, info.pageBackground & 7},
	                  {key::TEXT, info.pageTextColor & 15},
	                  {key::BLINK, info.pageTextColor >= 16}};
	if (const ordered_json ends = lineEndsJson(info.pageText); !ends.is_null())
		p[key::LINE_ENDS] = ends;
	// Zero bytes are recorded by their offset in the page's text, and the key is left out when
	// there are none.
	ordered_json zeros = ordered_json::array();
	for (std::size_t i = 0; i < info.pageText.size(); ++i)
		if (info.pageText[i] == 0)
			zeros.push_back(i);
	if (!zeros.empty())
		p[key::ZERO_BYTES] = zeros;
	return p;
}

// The document's bytes that the window does not show, which document.txt
// leaves out, as runs: the offset where each run begins and its bytes in
// hexadecimal, "120:1b 300:0707". A few characters a byte whatever the
// document holds.
std::string hiddenRuns(const std::vector<uint8_t> &document)
{
	static constexpr char HEX[] = "0123456789abcdef";
	std::string runs;
	// npos equals no index, so the first hidden byte always opens a run.
	std::size_t next = std::string::npos; // where the run so far would go on
	for (std::size_t i = 0; i < document.size(); ++i) {
		const uint8_t b = document[i];
		// Tab, LF and CR are below 32 too, but are not counted as hidden.
		if (b >= 32 || b == 9 || b == 10 || b == 13)
			continue;
		// A byte that does not follow the one before it starts a new run with its offset. Two
		// bytes of 7 at 300 and 301 give "300:0707"; the second adds only its digits. The offsets
		// rise by themselves, as readHiddenBytes requires.
		if (i != next)
			runs += (runs.empty() ? "" : " ") + std::to_string(i) + ":";
		// Always two digits, the high half first: 27 becomes "1b" and 7 becomes "07". The reader
		// takes the digits in pairs and relies on this.
		runs += HEX[b >> 4];
		runs += HEX[b & 15];
		next = i + 1;
	}
	return runs;
}

// announcement.json as unpack lays it out: two spaces a level, and a list
// of numbers or names on one line however long, so that the records of
// the texts take a few characters a byte, never a line.
void layOut(std::string &out, const ordered_json &v, int indent)
{
	const auto newLine = [&](int spaces) {
		out += '\n';
		out.append(static_cast<std::size_t>(spaces), ' ');
	};
	// True when no element is itself a list or an object. Only the branch for lists uses it; an
	// object always gets a line for each key.
	const bool flat =
	    std::none_of(v.begin(), v.end(), [](const ordered_json &e) { return e.is_structured(); });
	if (v.is_object() && !v.empty()) {
		out += '{';
		for (auto item = v.begin(); item != v.end(); ++item) {
			newLine(indent + 2);
			// The key goes through dump as well, which adds the quotes and any escapes.
			out += ordered_json(item.key()).dump() + ": ";
			layOut(out, item.value(), indent + 2);
			if (std::next(item) != v.end())
				out += ',';
		}
		newLine(indent);
		out += '}';
	} else if (v.is_array() && !v.empty()) {
		out += '[';
		// The palette shows both cases: its outer list holds lists, so each entry gets a line of
		// its own, while an entry such as [63, 0, 21] is flat and stays on one line.
		for (auto e = v.begin(); e != v.end(); ++e) {
			if (!flat)
				newLine(indent + 2);
			layOut(out, *e, indent + 2);
			if (std::next(e) != v.end())
				out += flat ? ", " : ",";
		}
		if (!flat)
			newLine(indent);
		out += ']';
	} else {
		// Plain values, and also empty lists and objects, which stay on the line as [] and {}.
		out += v.dump();
	}
}

} // namespace

// Writes what readTopLevel reads back, in the order of the statements. Keys for unusual content
// (raw palette, line ends, hidden bytes) appear only when their helper returns something, so an
// ordinary Package gives a short file.
std::string recipeJson(const LoadedPackage &file, const PackageInfo &info, bool page)
{
	ordered_json j;
	j[key::MODE] = info.modeCode;
	j[key::PICTURE] = PICTURE_FILE;
	j[key::PALETTE_COUNT] = info.paletteCount;
	if (const ordered_json levels = rawPalette(file, info); !levels.is_null())
		j[key::PALETTE] = levels;
	if (info.hasWindow) {
		j[key::WINDOW] = windowJson(info.window);
		j[key::DOCUMENT] = DOCUMENT_FILE;
		// A window can be there without a document; its file name is written all the same, but
		// there are then no bytes to take line ends or hidden runs from.
		if (info.hasDocument) {
			if (const ordered_json ends = lineEndsJson(info.document); !ends.is_null())
				j[key::DOCUMENT_LINE_ENDS] = ends;
			if (const std::string runs = hiddenRuns(info.document); !runs.empty())
				j[key::DOCUMENT_HIDDEN_BYTES] = runs;
		}
	}
	// The caller's `page` decides here, not a field of `info`.
	if (page)
		j[key::PAGE] = pageJson(info);
	std::string text;
	layOut(text, j, 0);
	return text + "\n";
}

} // namespace placard
