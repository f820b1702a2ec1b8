// The names of the window's colour roles and of the help band's places.
#include "tool/package/window_colors.h"

#include <array>

namespace placard {

namespace {

// Entries follow the order of WindowColor, so index 3 gives "--help-text-color" for HelpText.
// Raising WINDOW_COLOR_COUNT without adding a name here still compiles and leaves a null pointer
// at the end.
constexpr std::array<const char *, WINDOW_COLOR_COUNT> OPTIONS = {
    "--window-color",    "--text-color",  "--help-band-color",
    "--help-text-color", "--frame-color", "--shadow-color"};
constexpr std::array<const char *, WINDOW_COLOR_COUNT> KEYS = {"window",   "text",  "helpBand",
                                                               "helpText", "frame", "shadow"};
// The position is the helpPlacement value itself, read in both directions below, so reordering
// changes what a name means.
constexpr std::array<const char *, 3> HELP_BANDS = {"none", "top", "bottom"};

} // namespace

// `which` must be below WINDOW_COLOR_COUNT; the index is not checked.
const char *windowColorOption(std::size_t which)
{
	return OPTIONS[which];
}

const char *windowColorKey(std::size_t which)
{
	return KEYS[which];
}

const char *helpBandName(int placement)
{
	return placement >= 0 && placement < static_cast<int>(HELP_BANDS.size()) ? HELP_BANDS[placement]
	                                                                         : nullptr;
}

int helpPlacementNamed(std::string_view name)
{
	// Compares the characters, case included: "bottom" gives 2, "Bottom" and an empty name give
	// -1.
	for (std::size_t i = 0; i < HELP_BANDS.size(); ++i)
		if (name == HELP_BANDS[i])
			return static_cast<int>(i);
	return -1;
}

} // namespace placard
