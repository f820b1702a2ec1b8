// The studio's WebAssembly: `placard build` as the page calls it. The page
// hands over its players once, the picture it decoded, and the texts as
// files; each build takes the options by the names of `placard build`'s
// command line ({"mode": "13h", "fit": true, "window-color": "#102030"})
// and answers in JSON with the tool's warnings in the tool's words. The
// file built stays here until the next build, for the page to copy out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include "display/screen_image.h"
#include "pc/settings.h"
#include "tool/build/build.h"
#include "tool/build/build_options.h"
#include "tool/common/files.h"
#include "tool/common/kit_modes.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/image.h"
#include "tool/inspect/inspect.h"
#include "tool/package/window_colors.h"
#include "tool/players/given_players.h"
#include "tool/players/player_files.h"
#include "tool/web/web_page.h"

namespace placard {

namespace {

using nlohmann::json;

// What the module keeps between the page's calls.
struct Studio {
	std::shared_ptr<const DecodedPicture> picture;
	std::shared_ptr<PictureMemo> memo = makePictureMemo();
	BuildResult result;
	std::string answer;
};

Studio &studio()
{
	static Studio s;
	return s;
}

std::optional<std::string> text(const json &o, const char *key)
{
	const auto at = o.find(key);
	if (at == o.end() || at->is_null())
		return std::nullopt;
	if (at->is_string())
		return at->get<std::string>();
	if (at->is_number_integer())
		return std::to_string(at->get<long long>());
	throw UsageError(std::string("--") + key + ": a text or a number, not " + at->dump());
}

bool flag(const json &o, const char *key)
{
	const auto at = o.find(key);
	return at != o.end() && at->is_boolean() && at->get<bool>();
}

// The options as the command line would give them.
BuildOptions buildOptions(const json &o)
{
	BuildOptions b;
	b.image = text(o, "image");
	b.art = flag(o, "art");
	if (const auto top = text(o, "art-top"))
		b.artTop = std::stoi(*top);
	if (const auto top = text(o, "page-top"))
		b.pageTop = std::stoi(*top);
	b.output = text(o, "output").value_or("announcement");
	b.mode = text(o, "mode");
	b.fit = flag(o, "fit");
	b.crop = flag(o, "crop");
	b.noUpscale = flag(o, "no-upscale");
	b.position = text(o, "position");
	b.background = text(o, "background");
	b.noDither = flag(o, "no-dither");
	b.dither = text(o, "dither");
	b.document = text(o, "document");
	b.page = text(o, "page");
	b.encoding = text(o, "encoding");
	b.wrap = flag(o, "wrap");
	b.noWrap = flag(o, "no-wrap");
	b.keepTabs = flag(o, "keep-tabs");
	b.noReflow = flag(o, "no-reflow");
	b.keepLineEnds = flag(o, "keep-line-ends");
	b.window = text(o, "window");
	b.framed = flag(o, "framed");
	b.helpBand = text(o, "help-band");
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		b.colors[i] = text(o, windowColorOption(i) + 2);
	b.pageColors = text(o, "page-colors");
	b.pageBlink = flag(o, "page-blink");
	b.packageOnly = flag(o, "package-only");
	b.html = flag(o, "html");
	b.title = text(o, "title");
	b.force = true; // the output is the module's own file
	b.replace = flag(o, "replace");
	b.from = text(o, "from");
	b.player = text(o, "player");
	b.windows = flag(o, "windows");
	b.dos = flag(o, "dos");
	return b;
}

json build(const json &request)
{
	json warnings = json::array(), notes = json::array();
	const WarningSink warn = [&](const std::string &w) { warnings.push_back(w); };
	const WarningSink note = [&](const std::string &n) { notes.push_back(n); };
	BuildOptions options = buildOptions(request.at("options"));
	if (request.value("picture", false)) {
		if (!studio().picture)
			throw ToolError("no picture is decoded yet");
		options.decoded = studio().picture;
		options.pictureMemo = studio().memo;
	}
	const ResolvedBuild resolved = resolveBuildOptions(options, warn, note);
	BuildResult result = buildAnnouncement(resolved, warn);
	if (options.windows)
		checkWindowsName(options.output, warn);
	if (options.dos)
		checkDosName(options.output, warn);
	json answer = {{"ok", true},
	               {"warnings", warnings},
	               {"notes", notes},
	               {"mode", result.mode},
	               {"width", result.width},
	               {"height", result.height},
	               {"paletteEntries", result.paletteEntries},
	               {"packageOffset", result.packageOffset}};
	studio().result = std::move(result);
	return answer;
}

// "#rrggbb" of the colour as the monitor shows it.
std::string hexColor(const Rgb6 &c)
{
	char text[8];
	std::snprintf(text, sizeof text, "#%02x%02x%02x", widenLevel(c.r), widenLevel(c.g),
	              widenLevel(c.b));
	return text;
}

// A web page of the player this studio carries: its Package alone, in a
// file beside it, for unpack (which takes announcements and bare Packages).
// The browser's memory is all the studio has: the page and its Package
// inflated are each held to 256 MB, a Package that claims more refused as
// it inflates.
std::string packageOfWebPage(const std::string &file)
{
	constexpr std::size_t PAGE_LIMIT = std::size_t(256) << 20;
	const std::vector<uint8_t> bytes = readFileBytes(file, PAGE_LIMIT);
	if (!looksLikeWebPage(bytes))
		return file;
	auto read = readWebPage(embeddedPlayer(PlayerTarget::Web), bytes,
	                        holdInMemory(PAGE_LIMIT, shown(file)));
	if (const auto *why = std::get_if<std::string>(&read))
		throw ToolError(shown(file) + ": a web page, but " + *why);
	const std::string package = file + ".package";
	writeFileAtomically(package, std::get<WebPagePackage>(read).package->bytes(), false, true);
	return package;
}

json unpack(const std::string &file, const std::string &folder)
{
	json warnings = json::array();
	UnpackOptions options;
	options.file = packageOfWebPage(file);
	options.folder = folder;
	options.force = true;
	runUnpack(options, [&](const std::string &w) { warnings.push_back(w); });
	json files = json::array();
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	for (const std::string &n : names)
		files.push_back(n);
	return {{"ok", true}, {"warnings", warnings}, {"files", files}};
}

// Every mode as `placard modes` lists it, with the colours it starts with.
json modeTable()
{
	json modes = json::array();
	for (const KitMode &m : GRAPHICS_MODES) {
		json adapters = json::array();
		for (Adapter a : {Adapter::Cga, Adapter::Ega, Adapter::Vga, Adapter::Svga})
			if (adapterHasMode(a, m.code))
				adapters.push_back(adapterName(a));
		json palette = json::array();
		const std::array<Rgb6, 256> start = startPalette(m);
		for (int i = 0; i < std::min(m.colors, 256); ++i)
			palette.push_back(hexColor(start[static_cast<std::size_t>(i)]));
		modes.push_back({{"code", m.code},
		                 {"width", m.width},
		                 {"height", m.height},
		                 {"colors", m.colors},
		                 {"palette", paletteKind(m)},
		                 {"ownPalette", modeTakesPalette(m.code)},
		                 {"adapters", adapters},
		                 {"startColors", palette}});
	}
	return modes;
}

// Runs `body`, the answer's JSON kept until the next call; a failure is
// answered {"ok": false, "error": "...", "status": N}.
template <typename Body>
const char *answer(Body body)
{
	json a;
	try {
		a = body();
	} catch (const ToolError &e) {
		a = {{"ok", false}, {"error", e.what()}, {"status", e.status()}};
	} catch (const std::bad_alloc &) {
		a = {{"ok", false}, {"error", "out of memory"}, {"status", EXIT_FAILED}};
	} catch (const std::exception &e) {
		a = {{"ok", false}, {"error", e.what()}, {"status", EXIT_FAILED}};
	}
	studio().answer = a.dump();
	return studio().answer.c_str();
}

} // namespace

} // namespace placard

using namespace placard;

extern "C" {

// The player for target 0 (the web page's template), 1 (Windows) or 2
// (DOS), `size` bytes at `bytes`, which the page frees.
EMSCRIPTEN_KEEPALIVE void studio_give_player(int target, const uint8_t *bytes, std::size_t size)
{
	givePlayer(static_cast<PlayerTarget>(target), std::vector<uint8_t>(bytes, bytes + size));
}

// The picture that the page decoded, width x height RGBA at `rgba`, kept
// for the builds that ask for it ("picture": true) until the next.
EMSCRIPTEN_KEEPALIVE void studio_set_picture(int width, int height, const uint8_t *rgba)
{
	auto picture = std::make_shared<DecodedPicture>();
	picture->width = width;
	picture->height = height;
	if (width > 0 && height > 0)
		picture->rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
	studio().picture = std::move(picture);
}

// Builds as the JSON `request` says ({"options": {...}, "picture": true});
// the answer, JSON, lasts until the next call: {"ok": true, "warnings":
// [...], ...} or {"ok": false, "error": "...", "status": 2}.
EMSCRIPTEN_KEEPALIVE const char *studio_build(const char *request)
{
	studio().result = {};
	return answer([&] { return build(json::parse(request)); });
}

// `placard unpack FILE DIR` (an announcement of any kind, or a bare
// Package), into DIR of the module's files: {"ok": true, "files": [...]}.
EMSCRIPTEN_KEEPALIVE const char *studio_unpack(const char *file, const char *folder)
{
	return answer([&] { return unpack(file, folder); });
}

// The modes, JSON, as modeTable gives them; lasts until the next call.
EMSCRIPTEN_KEEPALIVE const char *studio_modes()
{
	studio().answer = modeTable().dump();
	return studio().answer.c_str();
}

// The file of the last build (the player and the Package, the web page, or
// the Package alone), and the Package alone.
EMSCRIPTEN_KEEPALIVE const uint8_t *studio_file()
{
	return studio().result.file.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t studio_file_size()
{
	return studio().result.file.size();
}
EMSCRIPTEN_KEEPALIVE const uint8_t *studio_package()
{
	return studio().result.package.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t studio_package_size()
{
	return studio().result.package.size();
}

} // extern "C"
