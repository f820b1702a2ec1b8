// The steps of `placard build`, each in the file of what it makes: the
// window (build_window.cpp), the texts (build_texts.cpp) and the picture
// (build_picture.cpp); build.cpp runs them in their order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "package/package_records.h"
#include "pc/screen.h"
#include "tool/build/build_options.h"
#include "tool/common/kit_modes.h"
#include "tool/common/warnings.h"
#include "tool/image/image.h"
#include "tool/package/announcement_json.h"
#include "tool/package/colors.h"
#include "tool/package/window_colors.h"
#include "tool/text/text_conversion.h"

namespace placard::building {

// The options with the announcement.json of --from DIR behind them.
struct Sources {
	const ResolvedBuild &r;
	const BuildOptions &o;
	Recipe recipe;

	// A file of the --from folder.
	std::string inFrom(const std::string &name) const
	{
		return (std::filesystem::path(*o.from) / name).string();
	}
};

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

struct Texts {
	std::optional<ConvertedText> document;
	std::optional<ConvertedText> page;
	std::string documentName;
	std::string pageName;
};

// The picture of the build, with the palette it shows.
struct Picture {
	IndexedPicture indexed;
	bool paletteMadeHere = false; // the tool made the palette: #rrggbb colours are reserved in it
	std::vector<int> reservedIndex;
};

// Messages: "line 3, 5 and 9", the lines listed up to a dozen; the word
// for one or for many.
std::string joinLines(const std::vector<int> &lines);
std::string plural(std::size_t n, const char *one, const char *many);

// A file that announcement.json names, as a path to open: it must lie in
// the folder once symbolic links are resolved, so that a folder someone
// sent cannot bring other files of this computer into an announcement.
std::string fileInFolder(const std::string &folder, const std::string &field,
                         const std::string &name);

// build_window.cpp
WindowPlan planWindow(const Sources &s, const KitMode &mode, const WarningSink &warn);
// Warns where the window leaves the screen, covers the help band or has no
// room for a line.
void checkWindowOnScreen(const WindowPlan &plan, const KitMode &mode, const WarningSink &warn);
// The #rrggbb colours that the window shows, each once: a palette made here
// keeps them exactly.
std::vector<Rgb6> reservedColors(const WindowPlan &plan);
// Each colour of the window as an index of the picture's palette; warns
// only of the colours that were asked for and are shown.
void chooseWindowColors(WindowPlan &plan, const std::vector<Rgb6> &reserved, const Picture &picture,
                        const KitMode &mode, const WarningSink &warn);

// build_texts.cpp
// The document and the page, each when asked for.
Texts loadTexts(const Sources &s, const WindowPlan &window, const WarningSink &warn);
// The page's two colour bytes: pageBackgroundColor and pageTextColor, 16
// added for blinking.
std::pair<uint8_t, uint8_t> choosePageColors(const Sources &s);

// build_picture.cpp
std::string pictureFile(const Sources &s);
// The picture: read, scaled and mapped to the mode's colours; from an
// unpacked folder, its indexed PNG as it is.
Picture makePicture(const Sources &s, const KitMode &mode, const std::vector<Rgb6> &windowColors,
                    const WarningSink &warn);

} // namespace placard::building
