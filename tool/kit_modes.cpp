// The kit's modes as the authoring tool needs them.
#include "tool/kit_modes.h"

#include <cstdio>
#include <vector>

#include "package/package_format.h"
#include "package/package_records.h"
#include "pc/palettes.h"
#include "pc/settings.h"

namespace placard {

namespace {

// The help's lines are at most as wide as its widest option line.
constexpr std::size_t SUMMARY_WIDTH = 93;

} // namespace

std::string kitModeList()
{
	// Runs of four or more consecutive modes read "a to b".
	std::vector<std::string> parts;
	// `end` is one past the run that begins at `i`. The codes 4, 5, 6, 13 give a run of three,
	// which is spelled out; 16 to 29 is a run of fourteen and becomes one part.
	for (std::size_t i = 0; i < GRAPHICS_MODES.size();) {
		std::size_t end = i + 1;
		while (end < GRAPHICS_MODES.size() &&
		       GRAPHICS_MODES[end].code == GRAPHICS_MODES[end - 1].code + 1)
			++end;
		if (end - i >= 4) {
			parts.push_back(std::to_string(GRAPHICS_MODES[i].code) + " to " +
			                std::to_string(GRAPHICS_MODES[end - 1].code));
		} else {
			for (std::size_t k = i; k < end; ++k)
				parts.push_back(std::to_string(GRAPHICS_MODES[k].code));
		}
		i = end;
	}
	std::string list;
	for (std::size_t i = 0; i < parts.size(); ++i) {
		// Only the last part is joined with " and "; a single part gets no separator.
		if (i > 0)
			list += i + 1 == parts.size() ? " and " : ", ";
		list += parts[i];
	}
	return list;
}

std::string kitModeSummary()
{
	// Neighbouring modes of the same size and colours share one entry.
	std::vector<std::string> entries;
	for (std::size_t i = 0; i < GRAPHICS_MODES.size();) {
		const KitMode &m = GRAPHICS_MODES[i];
		std::string entry = std::to_string(m.code);
		std::size_t end = i + 1;
		// Each neighbour is compared with the first mode of the group, and the group ends at the
		// first difference.
		for (; end < GRAPHICS_MODES.size(); ++end) {
			const KitMode &n = GRAPHICS_MODES[end];
			if (n.width != m.width || n.height != m.height || n.colors != m.colors)
				break;
			entry += ", " + std::to_string(n.code);
		}
		// `entries` is empty only for the first entry, so the word "colours" appears once.
		entry += " (" + std::to_string(m.width) + " x " + std::to_string(m.height) + ", " +
		         std::to_string(m.colors) + (entries.empty() ? " colours)" : ")");
		entries.push_back(entry);
		i = end;
	}
	std::string text;
	std::string line = "Modes:";
	for (std::size_t i = 0; i < entries.size(); ++i) {
		const std::string item = entries[i] + (i + 1 == entries.size() ? "." : ",");
		// The 1 is the joining space: a line of 80 takes an item of 12 characters, and one of 13
		// starts a new line.
		if (line.size() + 1 + item.size() > SUMMARY_WIDTH) {
			text += line + "\n";
			line = item;
		} else {
			line += " " + item;
		}
	}
	return text + line + " From mode " + std::to_string(PALETTE_MIN_MODE) +
	       " up the picture gets a palette of its own.";
}

int lineHeightOf(int mode)
{
	// The table is asked first, so that a number outside it gives 0 and never reaches
	// lineHeightForMode.
	return findKitMode(mode) ? lineHeightForMode(mode) : 0;
}

bool modeTakesPalette(int mode)
{
	return mode >= PALETTE_MIN_MODE;
}

std::array<Rgb6, 256> startPalette(const KitMode &mode)
{
	return startingPalette(mode.colors);
}

double pixelAspect(const KitMode &mode)
{
	// The cast keeps the division from being a whole-number one. 320 x 200 gives 1.333 / 1.6 =
	// 0.83, a pixel taller than wide; 640 x 480 gives 1.
	return (4.0 / 3.0) / (static_cast<double>(mode.width) / mode.height);
}

const char *adapterNeeded(int mode)
{
	const KitMode *m = findKitMode(mode);
	// A mode that is not in the table counts as needing Svga.
	return adapterName(m ? m->adapter : Adapter::Svga);
}

std::string paletteKind(const KitMode &mode)
{
	// Tested before the colour counts, since a mode with a palette of its own is not fixed even if
	// it has 2 or 4 colours.
	if (modeTakesPalette(mode.code))
		return "own palette, " + std::to_string(mode.colors) + " entries";
	if (mode.colors == 2)
		return "fixed: black and white";
	if (mode.colors == 4)
		return "fixed: black, light cyan, light magenta, white";
	return "fixed: the 16 EGA colours";
}

std::string describeModes()
{
	std::string out = "mode  screen       colours  palette                                         "
	                  "adapters\n";
	for (const KitMode &m : GRAPHICS_MODES) {
		std::string adapters;
		for (Adapter a : {Adapter::Cga, Adapter::Ega, Adapter::Vga, Adapter::Svga})
			if (adapterHasMode(a, m.code))
				adapters += (adapters.empty() ? "" : " ") + std::string(adapterName(a));
		char line[200];
		// 46 is the length of the longest text of paletteKind, the one for 4 colours; a longer one
		// would push the adapters out of line.
		std::snprintf(line, sizeof line, "%4d  %4d x %-4d %8d  %-46s  %s\n", m.code, m.width,
		              m.height, m.colors, paletteKind(m).c_str(), adapters.c_str());
		out += line;
	}
	return out;
}

} // namespace placard
