// The options of `placard build` as given, and the same options parsed and
// checked, before any file is read: every value that needs no file (the
// mode, the picture's place and dithering, the window, the colours, the
// page's colours, the encoding) and every contradiction between them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pc/screen.h"
#include "tool/common/warnings.h"
#include "tool/image/image.h"
#include "tool/image/image_transforms.h"
#include "tool/package/colors.h"
#include "tool/package/window_colors.h"
#include "tool/text/text_conversion.h"

namespace placard {

struct KitMode;
struct PictureMemo;

// The mode of a build without --mode: 640 x 480 in 256 colours, and for
// text art 640 x 400, 80 x 25 cells of 8 x 16.
constexpr int DEFAULT_MODE = 25;
constexpr int ART_MODE = 24;

// The options as the command line gives them.
struct BuildOptions {
	std::optional<std::string> image;
	// The picture `image` decoded already (by the studio's browser), which
	// the build scales instead of reading the file.
	std::shared_ptr<const DecodedPicture> decoded;
	// Where the builds of one session (the studio's) keep the last picture
	// made of `decoded`, for the next build that would make the same.
	std::shared_ptr<PictureMemo> pictureMemo;
	bool art = false;           // IMAGE is text art (ANSI, ASCII, NFO) whatever its name
	std::optional<int> artTop;  // art: the first row shown, from 1
	std::optional<int> pageTop; // a page longer than the screen: the first row shown, from 1
	std::string output;
	std::optional<std::string> mode; // a kit mode, or a BIOS mode as 13h or 0x13
	bool fit = false;
	bool crop = false;
	bool noUpscale = false;
	std::optional<std::string> position;   // center, top-left, ...
	std::optional<std::string> background; // a colour around the picture
	bool noDither = false;
	std::optional<std::string> dither; // floyd, ordered or none
	std::optional<std::string> document;
	std::optional<std::string> page;
	bool replace = false;
	std::optional<std::string> encoding; // utf-8, cp437 or auto (default)
	bool wrap = false;                   // documents: --wrap (the default, but not with --from)
	bool noWrap = false;                 // documents: --no-wrap
	bool keepTabs = false;               // documents: TAB shows as 5 spaces instead of stops of 8
	bool noReflow = false;               // documents: wrap lines without joining paragraphs
	bool keepLineEnds = false;           // pages: keep the CR LF after a line of 80 characters
	std::optional<std::string> window;   // "LEFT,TOP,RIGHT,BOTTOM"
	bool framed = false;
	std::optional<std::string> helpBand; // top, bottom or none
	std::array<std::optional<std::string>, WINDOW_COLOR_COUNT> colors;
	std::optional<std::string> pageColors;
	bool pageBlink = false;
	bool packageOnly = false;
	bool html = false;                // the web page instead of the announcement
	std::optional<std::string> title; // the web page's; default: the output's name
	bool force = false;
	std::optional<std::string> from; // a folder that `placard unpack` wrote
	std::optional<std::string> player;
	bool windows = false; // behind the Windows player that placard carries
	bool dos = false;     // behind the DOS player that placard carries
};

// The options parsed: what the build needs of them beyond `given`.
struct ResolvedBuild {
	BuildOptions given;
	// The mode, unless --from DIR: its announcement.json names it.
	std::optional<int> mode;
	// How the picture is scaled and placed, and its colours mixed.
	PlacementOptions place;
	Dither dither = Dither::Floyd;
	// --background: its colour, and the index it was given by, if any.
	Rgb6 background{};
	std::optional<int> backgroundIndex;
	// The window, the help band and the window's colours, where given.
	std::optional<std::array<int, 4>> window;
	std::optional<int> helpPlacement;
	std::array<std::optional<ColorChoice>, WINDOW_COLOR_COUNT> colors;
	std::optional<PageColors> pageColors;
	TextEncoding encoding = TextEncoding::Auto;
	std::string charset;      // with TextEncoding::Named
	std::optional<bool> wrap; // --wrap or --no-wrap; none: wrap but with --from
};

// Parses and checks every option that needs no file. Throws UsageError for
// the first that is wrong; `warn` hears of options that have no effect,
// `note` which kit mode a BIOS mode number names.
ResolvedBuild resolveBuildOptions(const BuildOptions &options, const WarningSink &warn,
                                  const WarningSink &note);

// Why a window of this rectangle shows nothing in `mode` ("is inverted:
// ...", "lies wholly outside ..."); empty when it shows something.
std::string windowFault(const std::array<int, 4> &rect, const KitMode &mode);

// "LEFT,TOP,RIGHT,BOTTOM"
std::string rectText(const std::array<int, 4> &rect);

// The picture is text art: an .ans file, or any file with --art.
bool artPicture(const BuildOptions &o);

} // namespace placard
