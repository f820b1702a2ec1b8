// The text window of `placard build`: its rectangle, its help band and its
// colours, from the options and the recipe.
#include <algorithm>

#include "tool/build/build_steps.h"
#include "tool/common/tool_error.h"

namespace placard::building {

namespace {

// Light face, black text, a help band like the window, a black frame and a
// dark grey shadow.
constexpr std::array<Rgb6, WINDOW_COLOR_COUNT> DEFAULT_COLORS = {
    {{63, 63, 63}, {0, 0, 0}, {63, 63, 63}, {0, 0, 0}, {0, 0, 0}, {21, 21, 21}}};

// The lower half of the screen, as in a 640 x 480 window from (4, 227) to
// (636, 470), scaled; kept clear of a help band at the bottom.
std::array<int, 4> defaultRect(const KitMode &mode, int helpPlacement)
{
	// Integer division rounds each edge down: a 640 x 480 mode gets (4, 227, 636, 470), a 320 x
	// 200 mode (2, 94, 318, 195).
	const int w = mode.width, h = mode.height;
	std::array<int, 4> r = {4 * w / 640, 227 * h / 480, w - 4 * w / 640, 470 * h / 480};
	if (helpPlacement == 2) {
		// The bottom edge keeps the gap above the band that it had above the screen's last row.
		// With 480 rows and a line height of 16 the band starts at row 463, the gap is 479 - 470 =
		// 9, and the bottom moves from 470 to 453.
		const int bandTop = h - 1 - lineHeightOf(mode.code);
		r[3] = std::min(r[3], bandTop - 1 - (h - 1 - r[3]));
	}
	return r;
}

uint8_t resolveColor(const ColorChoice &choice, const char *option, const Picture &picture,
                     const KitMode &mode, std::optional<int> reservedIndex, const WarningSink &warn)
{
	if (choice.index) {
		// An index beyond the mode's colours is returned as given; only the warning reduces it.
		// Index 20 in a 16-colour mode warns of colour 4 and still returns 20.
		if (*choice.index >= mode.colors)
			warn(std::string(option) + " " + choice.text + ": mode " + std::to_string(mode.code) +
			     " has " + std::to_string(mode.colors) + " colours; it shows colour " +
			     std::to_string(*choice.index % mode.colors));
		return static_cast<uint8_t>(*choice.index);
	}
	if (reservedIndex)
		return static_cast<uint8_t>(*reservedIndex);
	// Keeps the search to entries that the mode can show and to indexes that fit the returned
	// byte.
	const int shown = std::min(mode.colors, 256);
	const int i = nearestColor(*choice.rgb, picture.indexed.palette, shown);
	if (!(picture.indexed.palette[i] == *choice.rgb))
		warn(std::string(option) + " " + choice.text + ": mode " + std::to_string(mode.code) +
		     (picture.paletteMadeHere ? "" : "'s palette") + " has no such colour; taking colour " +
		     std::to_string(i) + " " + rgbText(picture.indexed.palette[i]) + ", the nearest");
	return static_cast<uint8_t>(i);
}

// Holds only while WindowColor numbers its roles from 0 in the order of the colour arrays, since
// the loops here use one index for both.
WindowColor colorRole(std::size_t i)
{
	return static_cast<WindowColor>(i);
}

} // namespace

// For each setting an option wins over the recipe, and the recipe over the default. The spec is
// filled in even when no window is wanted, so readers must look at `wanted` first.
WindowPlan planWindow(const Sources &s, const KitMode &mode, const WarningSink &warn)
{
	const BuildOptions &o = s.o;
	const Recipe &recipe = s.recipe;
	WindowPlan plan;
	plan.wanted = o.document.has_value() || (o.from && recipe.hasWindow);
	const int helpPlacement = s.r.helpPlacement.value_or(recipe.helpPlacement.value_or(0));
	// The placement has to fit the spec's uint8_t: unchecked, 256 would be stored as 0.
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
			// A default has an RGB value and no index, so it is reserved or matched like a chosen
			// colour. `given` is not set for it, which keeps chooseWindowColors from warning about
			// it.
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

void checkWindowOnScreen(const WindowPlan &plan, const KitMode &mode, const WarningSink &warn)
{
	if (!plan.wanted)
		return;
	const TextWindowSpec &window = plan.spec;
	const std::array<int, 4> &rect = plan.rect;
	const int lh = lineHeightOf(mode.code);
	if (plan.explicitRect) {
		// Edges are inclusive: in a 640-pixel mode a right edge of 639 fits and 640 warns.
		if (window.left < 0 || window.top < 0 || window.right > mode.width - 1 ||
		    window.bottom > mode.height - 1)
			warn("the window (" + rectText(rect) + ") does not lie within mode " +
			     std::to_string(mode.code) + "'s screen of " + std::to_string(mode.width) + " x " +
			     std::to_string(mode.height) + "; the part outside is not shown");
		// The second test leaves out a window that starts below the last row and so covers nothing
		// of the band.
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

// Gives each distinct RGB colour of the shown roles once, in order of first use. With every role
// shown in its default colour, six roles give three entries: white, black and dark grey.
std::vector<Rgb6> reservedColors(const WindowPlan &plan)
{
	std::vector<Rgb6> reserved;
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		if (plan.shows(colorRole(i)) && plan.colors[i].rgb &&
		    std::find(reserved.begin(), reserved.end(), *plan.colors[i].rgb) == reserved.end())
			reserved.push_back(*plan.colors[i].rgb);
	return reserved;
}

// `reserved` must be the list that reservedColors gave for this plan, with picture.reservedIndex
// in the same order, because a colour's position in the one is its key into the other.
void chooseWindowColors(WindowPlan &plan, const std::vector<Rgb6> &reserved, const Picture &picture,
                        const KitMode &mode, const WarningSink &warn)
{
	const WarningSink quiet = [](const std::string &) {};
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i) {
		const WindowColor role = colorRole(i);
		std::optional<int> reservedIndex;
		// The plan's part of this test is the one in reservedColors, so a colour that passes is in
		// the list.
		if (picture.paletteMadeHere && plan.shows(role) && plan.colors[i].rgb) {
			const auto at =
			    std::find(reserved.begin(), reserved.end(), *plan.colors[i].rgb) - reserved.begin();
			reservedIndex = picture.reservedIndex.at(static_cast<std::size_t>(at));
		}
		// Every role gets an index, shown or not, but only a colour that was asked for and is
		// shown may warn.
		windowColorField(plan.spec, role) =
		    resolveColor(plan.colors[i], windowColorOption(i), picture, mode, reservedIndex,
		                 plan.given[i] && plan.shows(role) ? warn : quiet);
	}
}

} // namespace placard::building
