// `placard build`, with options that resolveBuildOptions has checked. Cheap
// checks come first (the output, the player, the texts), then the picture;
// nothing is written until the whole file is ready.
#include "tool/build/build.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "display/screen_image.h"
#include "package/package_format.h"
#include "package/package_offset.h"
#include "package/package_records.h"
#include "pc/palettes.h"
#include "tool/art/ansi_art.h"
#include "tool/art/art_picture.h"
#include "tool/common/files.h"
#include "tool/common/kit_modes.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/image.h"
#include "tool/image/image_transforms.h"
#include "tool/image/png_io.h"
#include "tool/package/announcement_json.h"
#include "tool/package/colors.h"
#include "tool/package/package_reader.h"
#include "tool/package/package_writer.h"
#include "tool/players/embedded_players.h"
#include "tool/players/player_files.h"
#include "tool/text/reflow.h"
#include "tool/text/text_conversion.h"
#include "tool/web/web_page.h"

namespace fs = std::filesystem;

namespace placard {

namespace {

constexpr std::size_t LINES_LISTED = 12;

// Light face, black text, a help band like the window, a black frame and a
// dark grey shadow.
constexpr std::array<Rgb6, WINDOW_COLOR_COUNT> DEFAULT_COLORS = {
    {{63, 63, 63}, {0, 0, 0}, {63, 63, 63}, {0, 0, 0}, {0, 0, 0}, {21, 21, 21}}};

std::string joinLines(const std::vector<int> &lines)
{
	std::string s;
	for (std::size_t i = 0; i < lines.size() && i < LINES_LISTED; ++i)
		s += (i ? ", " : "") + std::to_string(lines[i]);
	if (lines.size() > LINES_LISTED)
		s += " and " + std::to_string(lines.size() - LINES_LISTED) + " more";
	return s;
}

std::string plural(std::size_t n, const char *one, const char *many)
{
	return n == 1 ? one : many;
}

// How much of each input is read: a document at most what BLOCK_SIZE
// bytes of code page 437 can come from (a character takes at most four
// bytes of UTF-8), a page at most a mebibyte, far
// beyond any that the player shows.
constexpr std::size_t DOCUMENT_READ_LIMIT = 4 * BLOCK_SIZE;
constexpr std::size_t PAGE_READ_LIMIT = std::size_t(1) << 20;

// A file that announcement.json names, as a path to open: it must lie in
// the folder once symbolic links are resolved, so that a folder someone
// sent cannot bring other files of this computer into an announcement.
std::string fileInFolder(const std::string &folder, const std::string &field,
                         const std::string &name)
{
	const std::string recipe = (fs::path(folder) / "announcement.json").string();
	const fs::path relative(name);
	if (relative.is_absolute())
		throw ToolError(shown(recipe) + ": " + field + " \"" + shown(name) +
		                "\" is an absolute path; the files must lie in " + shown(folder));
	std::error_code ec;
	const fs::path root = fs::canonical(folder, ec);
	if (ec)
		throw ToolError(shown(folder) + ": cannot open the folder (" + ec.message() + ")");
	const fs::path resolved = fs::weakly_canonical(root / relative, ec);
	if (ec)
		throw ToolError(shown((fs::path(folder) / relative).string()) + ": cannot open the file (" +
		                ec.message() + ")");
	const fs::path inside = resolved.lexically_relative(root);
	if (inside.empty() || *inside.begin() == "..")
		throw ToolError(shown(recipe) + ": " + field + " \"" + shown(name) + "\" leads outside " +
		                shown(folder) +
		                (resolved.lexically_normal() != (root / relative).lexically_normal()
		                     ? " (to " + shown(resolved.string()) + ")"
		                     : ""));
	return (fs::path(folder) / relative).string();
}

// The lower half of the screen, as in a 640 x 480 window from (4, 227) to
// (636, 470), scaled; kept clear of a help band at the bottom.
std::array<int, 4> defaultRect(const KitMode &mode, int helpPlacement)
{
	const int w = mode.width, h = mode.height;
	std::array<int, 4> r = {4 * w / 640, 227 * h / 480, w - 4 * w / 640, 470 * h / 480};
	if (helpPlacement == 2) {
		const int bandTop = h - 1 - lineHeightOf(mode.code);
		r[3] = std::min(r[3], bandTop - 1 - (h - 1 - r[3]));
	}
	return r;
}

struct Texts {
	std::optional<ConvertedText> document;
	std::optional<ConvertedText> page;
	std::string documentName;
	std::string pageName;
};

void checkDocument(const ConvertedText &doc, const std::string &name, const TextWindowSpec &w,
                   const WarningSink &warn)
{
	const std::size_t size = doc.bytes.size() + 1;
	if (size > BLOCK_SIZE)
		throw ToolError(shown(name) + ": the document takes " + std::to_string(size) +
		                " bytes with its END_OF_TEXT, more than the " + std::to_string(BLOCK_SIZE) +
		                " that the text window holds");
	const int fit = windowTextWidth(w);
	std::vector<int> overLimit, overWidth;
	for (std::size_t i = 0; i < doc.lines.size(); ++i) {
		const int n = displayLength(doc.lines[i].data(), doc.lines[i].size());
		if (n > LINE_LIMIT)
			overLimit.push_back(static_cast<int>(i + 1));
		else if (n > fit)
			overWidth.push_back(static_cast<int>(i + 1));
	}
	if (!overLimit.empty())
		warn(shown(name) + ": " + plural(overLimit.size(), "line ", "lines ") +
		     joinLines(overLimit) + plural(overLimit.size(), " is", " are") + " longer than " +
		     std::to_string(LINE_LIMIT) +
		     " characters (a tab counts 5); the window shows the first " +
		     std::to_string(LINE_LIMIT));
	if (!overWidth.empty())
		warn(shown(name) + ": " + plural(overWidth.size(), "line ", "lines ") +
		     joinLines(overWidth) + plural(overWidth.size(), " is", " are") +
		     " wider than the window, which fits " + std::to_string(std::max(fit, 0)) +
		     " characters; the rest runs on beyond it");
}

// Whether the console writes part of a page's line on the next row: as it
// does, BS goes one column back (not past column 1), BEL shows nothing, and
// every other byte is a glyph; after column 80 the cursor is on the next row.
bool pageLineWraps(const std::vector<uint8_t> &line)
{
	int column = 1;
	bool nextRow = false;
	for (const uint8_t b : line) {
		if (b == 8) {
			column = std::max(1, column - 1);
		} else if (b != 7) {
			if (nextRow)
				return true;
			if (++column > 80)
				column = 1, nextRow = true;
		}
	}
	return false;
}

void checkPage(const ConvertedText &page, const std::string &name, const WarningSink &warn)
{
	std::vector<int> wraps;
	for (std::size_t i = 0; i < page.lines.size(); ++i)
		if (pageLineWraps(page.lines[i]))
			wraps.push_back(static_cast<int>(i + 1));
	if (!wraps.empty())
		warn(shown(name) + ": " + plural(wraps.size(), "line ", "lines ") + joinLines(wraps) +
		     plural(wraps.size(), " is", " are") + " longer than the screen's 80 columns and wrap");
	bool scrolls = false;
	const int rows = pageRowsUsed(page.bytes, scrolls);
	if (rows > 24 || scrolls)
		warn(shown(name) + ": the page reaches row " + std::to_string(rows) +
		     " of the screen; the page has rows 1 to 24 (row 25 holds the prompt)" +
		     (scrolls ? ", and the text scrolls the screen" : ""));
}

// The picture of the build, with the palette it shows.
struct Picture {
	IndexedPicture indexed;
	bool paletteMadeHere = false; // the tool made the palette: #rrggbb colours are reserved in it
	std::vector<int> reservedIndex;
};

Picture pictureFromIndexedPng(const IndexedImage &png, const std::string &path, const KitMode &mode,
                              std::optional<int> paletteCount, const Recipe &recipe,
                              const WarningSink &warn)
{
	if (png.width > mode.width || png.height > mode.height)
		throw ToolError(shown(path) + ": the picture is " + std::to_string(png.width) + " x " +
		                std::to_string(png.height) + ", larger than mode " +
		                std::to_string(mode.code) + "'s screen of " + std::to_string(mode.width) +
		                " x " + std::to_string(mode.height));
	Picture p;
	IndexedPicture &ip = p.indexed;
	ip.width = png.width;
	ip.height = png.height;
	ip.pixels = png.pixels;
	for (std::size_t i = 0; i < ip.pixels.size(); ++i)
		if (ip.pixels[i] >= mode.colors)
			throw ToolError(shown(path) + ": pixel (" + std::to_string(i % png.width) + ", " +
			                std::to_string(i / png.width) + ") has colour index " +
			                std::to_string(ip.pixels[i]) + ", but mode " +
			                std::to_string(mode.code) + " has " + std::to_string(mode.colors) +
			                " colours");
	ip.palette = startPalette(mode);
	if (modeTakesPalette(mode.code)) {
		const int entries = std::min<int>(static_cast<int>(png.palette.size()), mode.colors);
		for (int i = 0; i < entries; ++i)
			ip.palette[i] = toRgb6(png.palette[i][0], png.palette[i][1], png.palette[i][2]);
		ip.paletteCount = paletteCount ? *paletteCount : std::max(entries - 1, 15);
		if (ip.paletteCount < 0 || ip.paletteCount > 255)
			throw ToolError(shown(path) + ": paletteCount " + std::to_string(ip.paletteCount) +
			                " is outside 0 to 255");
		ip.writesPalette = packageHasPalette(ip.paletteCount, mode.code);
		if (!ip.writesPalette)
			ip.palette = startPalette(mode);
		// The Package's own levels, where picture.png cannot hold them:
		// taken while the picture's colours are still the ones they show.
		if (recipe.palette && ip.writesPalette) {
			const std::vector<Rgb6> &raw = *recipe.palette;
			bool fits = raw.size() == static_cast<std::size_t>(ip.paletteCount) + 1;
			for (int i = 0; fits && i < entries && i < static_cast<int>(raw.size()); ++i)
				fits = ip.palette[i] == Rgb6{static_cast<uint8_t>(raw[i].r & 63),
				                             static_cast<uint8_t>(raw[i].g & 63),
				                             static_cast<uint8_t>(raw[i].b & 63)};
			if (fits)
				std::copy(raw.begin(), raw.end(), ip.palette.begin());
			else
				warn(shown(path) +
				     ": its colours are not those of the palette in announcement.json, "
				     "which is left out");
		}
	} else {
		ip.paletteCount = paletteCount ? std::clamp(*paletteCount, 0, 255) : 0;
	}
	return p;
}

uint8_t resolveColor(const ColorChoice &choice, const char *option, const Picture &picture,
                     const KitMode &mode, std::optional<int> reservedIndex, const WarningSink &warn)
{
	if (choice.index) {
		if (*choice.index >= mode.colors)
			warn(std::string(option) + " " + choice.text + ": mode " + std::to_string(mode.code) +
			     " has " + std::to_string(mode.colors) + " colours; it shows colour " +
			     std::to_string(*choice.index % mode.colors));
		return static_cast<uint8_t>(*choice.index);
	}
	if (reservedIndex)
		return static_cast<uint8_t>(*reservedIndex);
	const int shown = std::min(mode.colors, 256);
	const int i = nearestColor(*choice.rgb, picture.indexed.palette, shown);
	if (!(picture.indexed.palette[i] == *choice.rgb))
		warn(std::string(option) + " " + choice.text + ": mode " + std::to_string(mode.code) +
		     (picture.paletteMadeHere ? "" : "'s palette") + " has no such colour; taking colour " +
		     std::to_string(i) + " " + rgbText(picture.indexed.palette[i]) + ", the nearest");
	return static_cast<uint8_t>(i);
}

// The options with the announcement.json of --from DIR behind them.
struct Sources {
	const ResolvedBuild &r;
	const BuildOptions &o;
	Recipe recipe;

	// A file of the --from folder.
	std::string inFrom(const std::string &name) const
	{
		return (fs::path(*o.from) / name).string();
	}
};

const KitMode &chooseMode(const Sources &s)
{
	const BuildOptions &o = s.o;
	const int modeCode = s.r.mode ? *s.r.mode : s.recipe.mode.value_or(DEFAULT_MODE);
	if (const KitMode *mode = findKitMode(modeCode))
		return *mode;
	const std::string message =
	    "mode " + std::to_string(modeCode) + " is not a kit mode; the modes are " + kitModeList();
	if (o.from)
		throw ToolError(s.inFrom("announcement.json") + ": " + message);
	throw UsageError("--mode " + std::to_string(modeCode) + ": " + message);
}

struct Player {
	std::string path;
	std::vector<uint8_t> bytes; // up to where its Package begins
	uint32_t packageOffset = 0;
};

// Without the player there is nothing to build, so it is read first.
Player loadPlayer(const BuildOptions &o)
{
	Player player;
	if (o.html) {
		if (embeddedPlayer(PlayerTarget::Web).empty())
			makeWebPage("", {}); // says that this build has no web player
		return player;
	}
	if (o.packageOnly)
		return player;
	player.bytes = o.dos ? readDosPlayer(o.player) : readPlayer(o.player, o.windows);
	player.packageOffset = static_cast<uint32_t>(player.bytes.size());
	if (o.player || !(o.windows || o.dos))
		player.path = findPlayer(o.player);
	return player;
}

// The text window as the options and the recipe ask for it; its colours
// are chosen once the picture's palette is known.
struct WindowPlan {
	bool wanted = false;       // there is a document to show in it
	bool explicitRect = false; // the rectangle was given, not the default
	std::array<int, 4> rect{};
	TextWindowSpec spec; // without its colours yet
	std::array<ColorChoice, WINDOW_COLOR_COUNT> colors;
	std::array<bool, WINDOW_COLOR_COUNT> given{};

	// A colour the player draws with this window: the help band's only with
	// a band, the frame's and the shadow's only when framed.
	bool shows(WindowColor role) const
	{
		if (!wanted)
			return false;
		switch (role) {
		case WindowColor::HelpBand:
		case WindowColor::HelpText:
			return spec.helpPlacement == 1 || spec.helpPlacement == 2;
		case WindowColor::Frame:
		case WindowColor::Shadow:
			return spec.framed;
		case WindowColor::Window:
		case WindowColor::Text:
			break;
		}
		return true;
	}
};

WindowColor colorRole(std::size_t i)
{
	return static_cast<WindowColor>(i);
}

WindowPlan planWindow(const Sources &s, const KitMode &mode, const WarningSink &warn)
{
	const BuildOptions &o = s.o;
	const Recipe &recipe = s.recipe;
	WindowPlan plan;
	plan.wanted = o.document.has_value() || (o.from && recipe.hasWindow);
	const int helpPlacement = s.r.helpPlacement.value_or(recipe.helpPlacement.value_or(0));
	if (helpPlacement < 0 || helpPlacement > 255)
		throw ToolError(s.inFrom("announcement.json") + ": window.helpBand " +
		                std::to_string(helpPlacement) + " is not 0 to 255");
	plan.explicitRect = o.window.has_value() || recipe.rect.has_value();
	plan.rect = s.r.window    ? *s.r.window
	            : recipe.rect ? *recipe.rect
	                          : defaultRect(mode, helpPlacement);
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i) {
		if (s.r.colors[i]) {
			plan.colors[i] = *s.r.colors[i];
			plan.given[i] = true;
		} else if (recipe.colors[i]) {
			plan.colors[i] = parseColorChoice(*recipe.colors[i],
			                                  std::string("window.colors.") + windowColorKey(i));
			plan.given[i] = true;
		} else {
			plan.colors[i].rgb = DEFAULT_COLORS[i];
			plan.colors[i].text = "default";
		}
	}
	if (!plan.wanted) {
		for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
			if (o.colors[i])
				warn(std::string(windowColorOption(i)) + " has no effect without --document");
		if (o.window || o.framed || o.helpBand)
			warn("--window, --framed and --help-band have no effect without --document");
	}

	TextWindowSpec &w = plan.spec;
	w.framed = o.framed || recipe.framed;
	w.helpPlacement = static_cast<uint8_t>(helpPlacement);
	w.left = static_cast<int16_t>(plan.rect[0]);
	w.top = static_cast<int16_t>(plan.rect[1]);
	w.right = static_cast<int16_t>(plan.rect[2]);
	w.bottom = static_cast<int16_t>(plan.rect[3]);

	// A window that shows nothing: the player draws no line of an inverted
	// rectangle, nor of one wholly off the screen. From an unpacked folder
	// the Package's own window is kept, with a warning.
	if (plan.wanted)
		if (const std::string why = windowFault(plan.rect, mode); !why.empty()) {
			if (o.window || !o.from)
				throw UsageError("--window " + rectText(plan.rect) + ": the window " + why +
				                 "; give LEFT,TOP,RIGHT,BOTTOM within the screen");
			warn(s.inFrom("announcement.json") + ": the window (" + rectText(plan.rect) + ") " +
			     why + "; it shows no text");
		}
	return plan;
}

ConvertedText loadDocument(const Sources &s, const TextWindowSpec &window, TextEncoding encoding,
                           std::string &name, const WarningSink &warn)
{
	const BuildOptions &o = s.o;
	name = o.document ? *o.document : fileInFolder(*o.from, "document", *s.recipe.document);
	// A document from an unpacked folder is the Package's own: its lines
	// and tabs stay as they were.
	const bool fromRecipe = !o.document;
	TextOptions t;
	t.kind = TextKind::Document;
	t.encoding = encoding;
	t.replace = o.replace;
	t.keepTabs = o.keepTabs || fromRecipe;
	// Text that unpack wrote holds no SAUCE record, only what may look like one.
	t.sauce = !fromRecipe;
	ConvertedText document = convertText(readTextFile(name, DOCUMENT_READ_LIMIT), name, t);
	for (const std::string &w : document.warnings)
		warn(w);
	if (o.keepTabs && document.tabsKept > 0)
		warn(shown(name) + ": " + std::to_string(document.tabsKept) +
		     plural(document.tabsKept, " tab", " tabs") +
		     " kept (--keep-tabs); the window shows each as 5 spaces");
	const int width = std::min(windowTextWidth(window), LINE_LIMIT);
	if (s.r.wrap.value_or(!fromRecipe) && width >= 1) {
		ReflowCount count;
		if (!o.noReflow && widerThan(document, width))
			count = reflowLines(document, width);
		else
			count.wrapped = wrapLines(document, width);
		if (count.paragraphs > 0)
			warn(shown(name) + ": " + std::to_string(count.paragraphs) +
			     plural(count.paragraphs, " paragraph", " paragraphs") +
			     " reflowed to the window's " + std::to_string(width) +
			     " characters (--no-reflow wraps the lines without joining them, --no-wrap keeps "
			     "them)");
		else if (count.wrapped > 0)
			warn(shown(name) + ": " + std::to_string(count.wrapped) +
			     plural(count.wrapped, " line", " lines") + " wrapped to the window's " +
			     std::to_string(width) + " characters (--no-wrap keeps them)");
	} else if (o.noReflow && !s.r.wrap.value_or(!fromRecipe)) {
		warn("--no-reflow has no effect without wrapping");
	}
	if (fromRecipe && !applyLineEnds(document, s.recipe.documentLineEnds))
		warn(s.inFrom("announcement.json") + ": documentLineEnds lists " +
		     std::to_string(s.recipe.documentLineEnds.each.size()) + " line ends, but " + name +
		     " has " + std::to_string(document.lines.size()) + " lines; they end with CR LF");
	// The bytes that the window does not show go back where they stood.
	if (fromRecipe && !s.recipe.documentHiddenBytes.empty()) {
		std::vector<uint8_t> bytes = document.bytes;
		bool fits = true;
		for (const auto &[at, byte] : s.recipe.documentHiddenBytes) {
			if (at > bytes.size()) {
				fits = false;
				break;
			}
			bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), byte);
		}
		if (fits)
			document.bytes = std::move(bytes);
		else
			warn(s.inFrom("announcement.json") + ": documentHiddenBytes does not fit " + name +
			     ", which was changed; its hidden bytes are left out");
	}
	checkDocument(document, name, window, warn);
	return document;
}

ConvertedText loadPage(const Sources &s, TextEncoding encoding, std::string &name,
                       const WarningSink &warn)
{
	const BuildOptions &o = s.o;
	name = o.page ? *o.page : fileInFolder(*o.from, "page.file", *s.recipe.page);
	TextOptions t;
	t.kind = TextKind::Page;
	t.encoding = encoding;
	t.replace = o.replace;
	t.sauce = o.page.has_value();
	ConvertedText page = convertText(readTextFile(name, PAGE_READ_LIMIT), name, t);
	for (const std::string &w : page.warnings)
		warn(w);
	// A page from an unpacked folder is the Package's own: its bytes stay.
	if (!o.keepLineEnds && o.page)
		if (const int dropped = dropWrappedLineEnds(page))
			warn(shown(name) + ": " + std::to_string(dropped) + plural(dropped, " line", " lines") +
			     " of exactly 80 characters written without " +
			     plural(dropped, "its CR LF", "their CR LF") +
			     ": the cursor's wrap at column 80 ends " + plural(dropped, "it", "them") +
			     " already, and the page shows them single-spaced (--keep-line-ends keeps the "
			     "bytes)");
	if (!o.page) {
		const std::string recipe = s.inFrom("announcement.json");
		if (!applyLineEnds(page, s.recipe.pageLineEnds))
			warn(shown(recipe) + ": page.lineEnds lists " +
			     std::to_string(s.recipe.pageLineEnds.each.size()) + " line ends, but " + name +
			     " has " + std::to_string(page.lines.size()) + " lines; they end with CR LF");
		// The page's bytes 0 stand as spaces in page.txt; where the text
		// still has its spaces there, they are bytes 0 again.
		const std::vector<std::size_t> &zeros = s.recipe.pageZeroBytes;
		if (std::all_of(zeros.begin(), zeros.end(), [&](std::size_t at) {
			    return at < page.bytes.size() && page.bytes[at] == ' ';
		    }))
			for (const std::size_t at : zeros)
				page.bytes[at] = 0;
		else
			warn(shown(recipe) + ": page.zeroBytes does not fit " + name +
			     ", which was changed; its spaces stay spaces");
	}
	checkPage(page, name, warn);
	return page;
}

// The document and the page, each when asked for.
Texts loadTexts(const Sources &s, const WindowPlan &window, const WarningSink &warn)
{
	const BuildOptions &o = s.o;
	Texts texts;
	const TextEncoding encoding = s.r.encoding;
	if (window.wanted)
		texts.document = loadDocument(s, window.spec, encoding, texts.documentName, warn);
	if (o.page || (o.from && s.recipe.hasPage))
		texts.page = loadPage(s, encoding, texts.pageName, warn);
	else if (o.pageColors || o.pageBlink)
		warn("--page-colors and --page-blink have no effect without --page");
	if (!window.wanted && (o.wrap || o.noWrap || o.keepTabs))
		warn("--wrap, --no-wrap and --keep-tabs have no effect without --document");
	return texts;
}

// The page's two colour bytes: pageBackgroundColor and pageTextColor, 16
// added for blinking.
std::pair<uint8_t, uint8_t> choosePageColors(const Sources &s)
{
	const BuildOptions &o = s.o;
	PageColors colors;
	bool blink = o.pageBlink;
	if (s.r.pageColors) {
		colors = *s.r.pageColors;
	} else {
		colors.background = s.recipe.pageBackground.value_or(0) & 7;
		colors.text = s.recipe.pageText.value_or(7);
		if (colors.text > 15) {
			colors.text &= 15; // a raw pageTextColor with the blink added
			blink = true;
		}
		blink = blink || s.recipe.pageBlink;
	}
	return {static_cast<uint8_t>(colors.background),
	        static_cast<uint8_t>(colors.text + (blink ? 16 : 0))};
}

// Warns where the window leaves the screen, covers the help band or has no
// room for a line.
void checkWindowOnScreen(const WindowPlan &plan, const KitMode &mode, const WarningSink &warn)
{
	if (!plan.wanted)
		return;
	const TextWindowSpec &window = plan.spec;
	const std::array<int, 4> &rect = plan.rect;
	const int lh = lineHeightOf(mode.code);
	if (plan.explicitRect) {
		if (window.left < 0 || window.top < 0 || window.right > mode.width - 1 ||
		    window.bottom > mode.height - 1)
			warn("the window (" + rectText(rect) + ") does not lie within mode " +
			     std::to_string(mode.code) + "'s screen of " + std::to_string(mode.width) + " x " +
			     std::to_string(mode.height) + "; the part outside is not shown");
		if (window.helpPlacement == 2 && window.bottom >= mode.height - 1 - lh &&
		    window.top <= mode.height - 1)
			warn("the window reaches into the help band at the bottom (rows " +
			     std::to_string(mode.height - 1 - lh) + " to " + std::to_string(mode.height - 1) +
			     ") and covers part of it");
		if (window.helpPlacement == 1 && window.top <= lh)
			warn("the window reaches into the help band at the top (rows 0 to " +
			     std::to_string(lh) + ") and covers part of it");
	}
	const int height = window.bottom - window.top;
	if (visibleLines(window, lh) < 1)
		warn("the window is too small for one line of text (" + std::to_string(height) +
		     " rows high)");
}

// The #rrggbb colours that the window shows, each once: a palette made here
// keeps them exactly.
std::vector<Rgb6> reservedColors(const WindowPlan &plan)
{
	std::vector<Rgb6> reserved;
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		if (plan.shows(colorRole(i)) && plan.colors[i].rgb &&
		    std::find(reserved.begin(), reserved.end(), *plan.colors[i].rgb) == reserved.end())
			reserved.push_back(*plan.colors[i].rgb);
	return reserved;
}

std::string pictureFile(const Sources &s)
{
	return s.o.image ? *s.o.image : fileInFolder(*s.o.from, "picture", *s.recipe.picture);
}

// Art in a mode that shows the 16 text colours, at its own size: the cells'
// colours are the picture's indices, exactly. The window's colours that the
// 16 lack follow them in a palette of the picture's own. Nothing where the
// art must be scaled or its colours mapped.
std::optional<Picture> artInTextColors(const ArtFile &art, const BuildOptions &o,
                                       const KitMode &mode, const PlacementOptions &place,
                                       const std::vector<Rgb6> &windowColors)
{
	const ArtPicture &a = art.picture;
	std::array<Rgb6, 256> palette = startPalette(mode);
	const bool textColors =
	    mode.colors >= 16 && std::equal(egaColors().begin(), egaColors().end(), palette.begin());
	const bool scaled = art.cellWidth == 9 && !o.mode;
	if (o.fit || o.crop || o.background || !textColors || scaled || a.width > mode.width ||
	    a.height > mode.height)
		return std::nullopt;
	Picture p;
	IndexedPicture &ip = p.indexed;
	int count = 16;
	for (const Rgb6 &c : windowColors) {
		const auto at = std::find(palette.begin(), palette.begin() + count, c);
		int index = static_cast<int>(at - palette.begin());
		if (at == palette.begin() + count) {
			if (modeTakesPalette(mode.code) && count < mode.colors)
				palette[static_cast<std::size_t>(count++)] = c;
			else
				index = nearestColor(c, palette, std::min(mode.colors, 256));
		}
		p.reservedIndex.push_back(index);
	}
	ip.palette = palette;
	if (modeTakesPalette(mode.code)) {
		ip.paletteCount = count - 1;
		ip.writesPalette = packageHasPalette(ip.paletteCount, mode.code);
	}
	ip.width = a.width;
	ip.height = a.height;
	ip.pixels = a.pixels;
	if (place.fullScreen && (a.width < mode.width || a.height < mode.height)) {
		const Layout l = planLayout(a.width, a.height, mode, place);
		ip.pixels =
		    placeOnScreen(ip.pixels, a.width, a.height, l.x, l.y, mode.width, mode.height, 0);
		ip.width = mode.width;
		ip.height = mode.height;
	}
	p.paletteMadeHere = modeTakesPalette(mode.code);
	return p;
}

// Art as an image to scale and map like any other. Art of 9-pixel letters
// in the default mode is drawn as the VGA draws it, 720 pixels across, and
// narrowed to the mode's 640: both fill a 4:3 monitor.
RgbImage artSource(const ArtFile &art, const BuildOptions &o, const KitMode &mode,
                   const std::string &path, const WarningSink &warn)
{
	RgbImage image = artAsRgb(art.picture);
	if (art.cellWidth != 9 || o.mode || o.fit || o.crop)
		return image;
	const int width = art.picture.width * 8 / 9;
	warn(shown(path) + ": its SAUCE record asks for letters 9 pixels wide: the " +
	     std::to_string(art.picture.width) + " pixels of its rows are narrowed to " +
	     std::to_string(width) + ", as a monitor shows them (--mode " +
	     std::to_string(mode.code == ART_MODE ? 26 : mode.code) + " keeps every pixel)");
	return resizeImage(image, width, image.height);
}

// A picture larger than the screen is refused by its size, before it is
// decoded, unless it is to be scaled.
void refuseTooLarge(const std::string &path, int w, int h, const KitMode &mode,
                    const PlacementOptions &place)
{
	if ((w > mode.width || h > mode.height) && !place.fit && !place.crop)
		throw ToolError(shown(path) + ": the image is " + std::to_string(w) + " x " +
		                std::to_string(h) + ", larger than mode " + std::to_string(mode.code) +
		                "'s screen of " + std::to_string(mode.width) + " x " +
		                std::to_string(mode.height) +
		                " (--fit scales it down, --crop fills the screen and cuts the rest)");
}

// The picture read and scaled, planned from the screen back: only the part
// of it that reaches the screen is scaled, straight to its size there. A
// JPEG is decoded no larger than that.
RgbImage scaledPicture(const Sources &s, const std::optional<ArtFile> &art, const KitMode &mode,
                       const std::string &path, Layout &layout, const WarningSink &warn)
{
	const PlacementOptions &place = s.r.place;
	if (art) {
		const RgbImage source = artSource(*art, s.o, mode, path, warn);
		refuseTooLarge(path, source.width, source.height, mode, place);
		layout = planLayout(source.width, source.height, mode, place);
		return scaleImage(source, scalePlan(layout, source.width, source.height));
	}
	const Rgb6 &background = s.r.background;
	return loadPicture(
	    path,
	    [&](int w, int h) {
		    refuseTooLarge(path, w, h, mode, place);
		    layout = planLayout(w, h, mode, place);
		    return scalePlan(layout, w, h);
	    },
	    {widenLevel(background.r), widenLevel(background.g), widenLevel(background.b)}, warn);
}

// The scaled picture in the mode's colours, placed on the screen over the
// background where it leaves some of it uncovered.
Picture mapPicture(const RgbImage &image, const Layout &layout, const ResolvedBuild &r,
                   const KitMode &mode, const std::vector<Rgb6> &windowColors,
                   const WarningSink &warn)
{
	// The window's colours keep their places among the reserved ones; the
	// background around the picture comes after them.
	const Rgb6 &background = r.background;
	std::vector<Rgb6> reserved = windowColors;
	const bool coversScreen = image.width == mode.width && image.height == mode.height;
	const bool around = r.place.fullScreen && !coversScreen;
	std::size_t backgroundSlot = reserved.size();
	if (around && (!r.backgroundIndex || modeTakesPalette(mode.code))) {
		backgroundSlot = static_cast<std::size_t>(
		    std::find(reserved.begin(), reserved.end(), background) - reserved.begin());
		if (backgroundSlot == reserved.size())
			reserved.push_back(background);
	}
	QuantizeOptions q;
	q.dither = r.dither;
	q.reserved = reserved;
	q.blackFirst = !r.place.fullScreen && !coversScreen;
	Quantized quantized = quantizePicture(image, mode, q);
	Picture picture;
	picture.indexed = std::move(quantized.picture);
	if (around) {
		int index = 0;
		if (modeTakesPalette(mode.code) || !r.backgroundIndex) {
			index = quantized.reservedIndex.at(backgroundSlot);
			if (!modeTakesPalette(mode.code) &&
			    !(picture.indexed.palette[static_cast<std::size_t>(index)] == background))
				warn("--background " + shown(*r.given.background) + ": mode " +
				     std::to_string(mode.code) + "'s palette has no such colour; taking " +
				     "colour " + std::to_string(index) + " " +
				     rgbText(picture.indexed.palette[static_cast<std::size_t>(index)]) +
				     ", the nearest");
		} else {
			index = *r.backgroundIndex;
		}
		picture.indexed.pixels =
		    placeOnScreen(picture.indexed.pixels, picture.indexed.width, picture.indexed.height,
		                  layout.x, layout.y, mode.width, mode.height, static_cast<uint8_t>(index));
		picture.indexed.width = mode.width;
		picture.indexed.height = mode.height;
	}
	picture.paletteMadeHere = modeTakesPalette(mode.code);
	picture.reservedIndex = quantized.reservedIndex;
	return picture;
}

// The picture: read, scaled and mapped to the mode's colours; from an
// unpacked folder, its indexed PNG as it is.
Picture makePicture(const Sources &s, const KitMode &mode, const std::vector<Rgb6> &windowColors,
                    const WarningSink &warn)
{
	const std::string imagePath = pictureFile(s);
	if (s.o.from)
		if (const std::optional<IndexedImage> png = readIndexedPng(imagePath))
			return pictureFromIndexedPng(*png, imagePath, mode, s.recipe.paletteCount, s.recipe,
			                             warn);
	std::optional<ArtFile> art;
	if (artPicture(s.o)) {
		art = loadArtFile(imagePath, s.o.artTop, warn);
		if (const std::optional<Picture> direct =
		        artInTextColors(*art, s.o, mode, s.r.place, windowColors))
			return *direct;
	}
	Layout layout;
	const RgbImage image = scaledPicture(s, art, mode, imagePath, layout, warn);
	return mapPicture(image, layout, s.r, mode, windowColors, warn);
}

// Each colour of the window as an index of the picture's palette; warns
// only of the colours that were asked for and are shown.
void chooseWindowColors(WindowPlan &plan, const std::vector<Rgb6> &reserved, const Picture &picture,
                        const KitMode &mode, const WarningSink &warn)
{
	const WarningSink quiet = [](const std::string &) {};
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i) {
		const WindowColor role = colorRole(i);
		std::optional<int> reservedIndex;
		if (picture.paletteMadeHere && plan.shows(role) && plan.colors[i].rgb) {
			const auto at =
			    std::find(reserved.begin(), reserved.end(), *plan.colors[i].rgb) - reserved.begin();
			reservedIndex = picture.reservedIndex.at(static_cast<std::size_t>(at));
		}
		windowColorField(plan.spec, role) =
		    resolveColor(plan.colors[i], windowColorOption(i), picture, mode, reservedIndex,
		                 plan.given[i] && plan.shows(role) ? warn : quiet);
	}
}

PackageContent assemble(const KitMode &mode, Picture &picture, const WindowPlan &window,
                        Texts &texts, std::pair<uint8_t, uint8_t> pageColors)
{
	PackageContent content;
	content.modeCode = static_cast<uint8_t>(mode.code);
	content.width = picture.indexed.width;
	content.height = picture.indexed.height;
	content.paletteCount = static_cast<uint8_t>(picture.indexed.paletteCount);
	if (picture.indexed.writesPalette)
		content.palette.assign(picture.indexed.palette.begin(),
		                       picture.indexed.palette.begin() + picture.indexed.paletteCount + 1);
	content.pixels = std::move(picture.indexed.pixels);
	if (texts.document) {
		content.window = window.spec;
		content.document = std::move(texts.document->bytes);
	}
	if (texts.page) {
		PagePart page;
		page.background = pageColors.first;
		page.textColor = pageColors.second;
		page.text = std::move(texts.page->bytes);
		content.page = std::move(page);
	}
	return content;
}

} // namespace

BuildResult buildAnnouncement(const ResolvedBuild &resolved, const WarningSink &warn)
{
	const BuildOptions &o = resolved.given;
	Sources sources{resolved, o, o.from ? readRecipe(*o.from) : Recipe{}};
	const KitMode &mode = chooseMode(sources);
	Player player = loadPlayer(o);
	// What the output may not be: every file that the build reads.
	std::vector<std::string> inputs;
	if (o.from)
		inputs.push_back(sources.inFrom("announcement.json"));
	for (const auto &path : {std::optional(player.path), o.image, o.document, o.page})
		if (path && !path->empty())
			inputs.push_back(*path);
	checkOutput(o.output, o.force, inputs);

	WindowPlan window = planWindow(sources, mode, warn);
	Texts texts = loadTexts(sources, window, warn);
	const std::pair<uint8_t, uint8_t> pageColors = choosePageColors(sources);
	checkWindowOnScreen(window, mode, warn);

	for (const std::string &path : {texts.documentName, texts.pageName, pictureFile(sources)})
		if (!path.empty())
			inputs.push_back(path);
	const std::vector<Rgb6> reserved = reservedColors(window);
	Picture picture = makePicture(sources, mode, reserved, warn);
	chooseWindowColors(window, reserved, picture, mode, warn);

	const PackageContent content = assemble(mode, picture, window, texts, pageColors);
	BuildResult result;
	result.package = writePackage(content);
	result.packageOffset = player.packageOffset;
	if (o.html) {
		const std::string page =
		    makeWebPage(o.title ? *o.title : pageTitleFor(o.output), result.package);
		result.file.assign(page.begin(), page.end());
	} else {
		result.file = std::move(player.bytes);
		result.file.insert(result.file.end(), result.package.begin(), result.package.end());
	}
	result.mode = mode.code;
	result.width = content.width;
	result.height = content.height;
	result.paletteEntries = content.palette.empty() ? 0 : content.paletteCount + 1;
	result.inputs = std::move(inputs);
	return result;
}

void runBuild(const ResolvedBuild &resolved, const WarningSink &warn)
{
	const BuildOptions &options = resolved.given;
	// A DOS device's name is refused before the work.
	if (options.dos)
		checkDosName(options.output, warn);
	const BuildResult r = buildAnnouncement(resolved, warn);
	if (options.windows)
		checkWindowsName(options.output, warn);
	writeFileAtomically(options.output, r.file, !options.packageOnly && !options.html,
	                    options.force, r.inputs);
	const char *what = options.html          ? "web page"
	                   : options.packageOnly ? "Package"
	                   : options.windows     ? "Windows announcement"
	                   : options.dos         ? "DOS announcement"
	                                         : "announcement";
	std::printf("%s: %s of %zu bytes; mode %d, picture %d x %d, %s\n", options.output.c_str(), what,
	            r.file.size(), r.mode, r.width, r.height,
	            r.paletteEntries ? (std::to_string(r.paletteEntries) + " palette entries").c_str()
	                             : "the mode's own colours");
}

} // namespace placard
