// `placard build`, with options that resolveBuildOptions has checked. Cheap
// checks come first (the output, the player, the texts), then the picture;
// nothing is written until the whole file is ready.
#include "tool/build/build.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tool/build/build_steps.h"
#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/package/package_writer.h"
#include "tool/players/embedded_players.h"
#include "tool/players/player_files.h"
#include "tool/web/web_page.h"

namespace fs = std::filesystem;

namespace placard {

namespace building {

namespace {

constexpr std::size_t LINES_LISTED = 12;

} // namespace

// Gives the numbers parted by commas, at most LINES_LISTED of them, and counts the rest: 14 lines
// come out as the first 12 and "and 2 more". An empty list gives an empty string.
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

// Turns a file name from a recipe into a path under the folder, and throws unless the place it
// really leads to lies inside. The check works on resolved paths, but the path returned keeps the
// caller's spelling of the folder.
std::string fileInFolder(const std::string &folder, const std::string &field,
                         const std::string &name)
{
	const std::string recipe = (fs::path(folder) / "announcement.json").string();
	const fs::path relative(name);
	if (relative.is_absolute())
		throw ToolError(shown(recipe) + ": " + field + " \"" + shown(name) +
		                "\" is an absolute path; the files must lie in " + shown(folder));
	std::error_code ec;
	// Links in the folder's own path are resolved too, because the comparison below is by text: a
	// folder reached through a link would otherwise seem to lie outside itself.
	const fs::path root = fs::canonical(folder, ec);
	if (ec)
		throw ToolError(shown(folder) + ": cannot open the folder (" + ec.message() + ")");
	// Follows links, so one inside the folder that points elsewhere shows its real target. A file
	// that does not exist still resolves; its absence is left to whoever opens it.
	const fs::path resolved = fs::weakly_canonical(root / relative, ec);
	if (ec)
		throw ToolError(shown((fs::path(folder) / relative).string()) + ": cannot open the file (" +
		                ec.message() + ")");
	// The result is empty when no relative path exists, and starts with ".." when the file lies
	// outside. Only a whole first component counts, so a file named "..notes" passes.
	const fs::path inside = resolved.lexically_relative(root);
	// The message adds the target only where a link changed the path: for "../x.txt" without links
	// both normalised paths are equal, and the name already says where it leads.
	if (inside.empty() || *inside.begin() == "..")
		throw ToolError(shown(recipe) + ": " + field + " \"" + shown(name) + "\" leads outside " +
		                shown(folder) +
		                (resolved.lexically_normal() != (root / relative).lexically_normal()
		                     ? " (to " + shown(resolved.string()) + ")"
		                     : ""));
	return (fs::path(folder) / relative).string();
}

} // namespace building

namespace {

using namespace building;

// The command line's mode comes before the recipe's, and the default last. With --from a mode
// option has already been refused, so a bad code there can only be the recipe's, and the error
// names that file.
const KitMode &chooseMode(const Sources &s)
{
	const BuildOptions &o = s.o;
	const int modeCode = s.r.mode ? *s.r.mode : s.recipe.mode.value_or(DEFAULT_MODE);
	if (const KitMode *mode = findKitMode(modeCode))
		return *mode;
	const std::string message =
	    "mode " + std::to_string(modeCode) + " is not a video mode; the modes are " + kitModeList();
	if (o.from)
		throw ToolError(s.inFrom("announcement.json") + ": " + message);
	throw UsageError("--mode " + std::to_string(modeCode) + ": " + message);
}

// Stays empty, with offset 0, for a web page or a Package alone.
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
	// A path is kept only when the player was read from disk: --player was given, or the installed
	// player serves. A player carried in the tool leaves it empty, as there is no file for the
	// output to overwrite.
	if (o.player || !(o.windows || o.dos))
		player.path = findPlayer(o.player);
	return player;
}

// Moves the pixels and texts out of its arguments, so the caller must not use those afterwards.
// The window's record is copied, so its colours must be settled before this call.
PackageContent assemble(const KitMode &mode, Picture &picture, const WindowPlan &window,
                        Texts &texts, std::pair<uint8_t, uint8_t> pageColors)
{
	PackageContent content;
	content.modeCode = static_cast<uint8_t>(mode.code);
	content.width = picture.indexed.width;
	content.height = picture.indexed.height;
	// The count is the last index, not the number of entries: 15 stands for 16 colours, and 255,
	// which still fits the byte, for 256. Hence the + 1 where the palette is copied.
	content.paletteCount = static_cast<uint8_t>(picture.indexed.paletteCount);
	if (picture.indexed.writesPalette)
		content.palette.assign(picture.indexed.palette.begin(),
		                       picture.indexed.palette.begin() + picture.indexed.paletteCount + 1);
	content.pixels = std::move(picture.indexed.pixels);
	// A window is recorded only together with a document.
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
	// Refuses a bad output before the slow work. Files that a recipe names are not known yet; they
	// join the list below, and the whole list goes along to the final write.
	checkOutput(o.output, o.force, inputs);

	WindowPlan window = planWindow(sources, mode, warn);
	Texts texts = loadTexts(sources, window, warn);
	const std::pair<uint8_t, uint8_t> pageColors = choosePageColors(sources);
	checkWindowOnScreen(window, mode, warn);

	for (const std::string &path : {texts.documentName, texts.pageName, pictureFile(sources)})
		if (!path.empty())
			inputs.push_back(path);
	// The window's colours are gathered before the picture is made, since makePicture takes them.
	// The window's final choice needs the finished picture, and must come before assemble copies
	// the window.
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
		// With --package-only the player's bytes are empty, so the same two lines give the Package
		// alone at offset 0.
		result.file = std::move(player.bytes);
		result.file.insert(result.file.end(), result.package.begin(), result.package.end());
	}
	result.mode = mode.code;
	result.width = content.width;
	result.height = content.height;
	// The sum is an int, so a count of 255 gives 256 and does not wrap to 0.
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
	if (options.dos) {
		checkDosName(options.output, warn);
		checkDosAdapter(r.mode, warn);
	}
	// An error thrown while building has left the output untouched. The third argument is true
	// only for a file that starts with a player.
	writeFileAtomically(options.output, r.file, !options.packageOnly && !options.html,
	                    options.force, r.inputs);
	// At most one of these four options is set, as checkCombination refuses every pair of them, so
	// the order of the tests does not matter.
	const char *what = options.html          ? "web page"
	                   : options.packageOnly ? "Package"
	                   : options.windows     ? "Windows announcement"
	                   : options.dos         ? "DOS announcement"
	                                         : "announcement";
	// The temporary string behind c_str() lives until the whole call ends, so the pointer holds
	// while it is printed.
	std::fprintf(summaryStream(options.output),
	             "%s: %s of %zu bytes; mode %d, picture %d x %d, %s\n", options.output.c_str(),
	             what, r.file.size(), r.mode, r.width, r.height,
	             r.paletteEntries ? (std::to_string(r.paletteEntries) + " palette entries").c_str()
	                              : "the mode's own colours");
}

} // namespace placard
