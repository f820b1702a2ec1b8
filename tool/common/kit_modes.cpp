// The kit's modes as the authoring tool needs them.
#include "tool/common/kit_modes.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

#include "package/package_format.h"
#include "package/package_records.h"
#include "pc/palettes.h"
#include "pc/settings.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"

namespace placard {

namespace {

// The help's lines are at most as wide as its widest option line.
constexpr std::size_t SUMMARY_WIDTH = 93;

// The kit's modes up to 19 are the BIOS's own, by the same numbers; from
// 20 up they are the kit's (tweaked VGA and VESA modes), which the BIOS
// does not number.
constexpr int LAST_BIOS_MODE = 19;

// At least two upper-case digits, so mode 4 reads 04h and mode 19 reads 13h.
std::string hexNumber(int n)
{
	char s[8];
	std::snprintf(s, sizeof s, "%02Xh", static_cast<unsigned>(n));
	return s;
}

} // namespace

// Builds the list that parseModeArgument puts in its errors. It counts on GRAPHICS_MODES being in
// ascending order: codes 4, 5, 6, 13, 14, 16, 17, 18, 19 would read "4, 5, 6, 13, 14 and 16 to
// 19".
std::string kitModeList()
{
	// Runs of four or more consecutive modes read "a to b".
	std::vector<std::string> parts;
	for (std::size_t i = 0; i < GRAPHICS_MODES.size();) {
		std::size_t end = i + 1;
		while (end < GRAPHICS_MODES.size() &&
		       GRAPHICS_MODES[end].code == GRAPHICS_MODES[end - 1].code + 1)
			++end;
		// A run of three, such as 4, 5, 6, is still listed one by one.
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
		if (i > 0)
			list += i + 1 == parts.size() ? " and " : ", ";
		list += parts[i];
	}
	return list;
}

// Joins the modes into entries first, then fills lines up to SUMMARY_WIDTH, breaking only between
// entries.
std::string kitModeSummary()
{
	// Neighbouring modes of the same size and colours share one entry.
	std::vector<std::string> entries;
	for (std::size_t i = 0; i < GRAPHICS_MODES.size();) {
		const KitMode &m = GRAPHICS_MODES[i];
		std::string entry = std::to_string(m.code);
		std::size_t end = i + 1;
		for (; end < GRAPHICS_MODES.size(); ++end) {
			const KitMode &n = GRAPHICS_MODES[end];
			// Only adjacent table rows are joined; an equal mode further down gets an entry of its
			// own.
			if (n.width != m.width || n.height != m.height || n.colors != m.colors)
				break;
			entry += ", " + std::to_string(n.code);
		}
		// Only the first entry spells out "colours"; the later ones give the bare number.
		entry += " (" + std::to_string(m.width) + " x " + std::to_string(m.height) + ", " +
		         std::to_string(m.colors) + (entries.empty() ? " colours)" : ")");
		entries.push_back(entry);
		i = end;
	}
	std::string text;
	std::string line = "Modes:";
	for (std::size_t i = 0; i < entries.size(); ++i) {
		const std::string item = entries[i] + (i + 1 == entries.size() ? "." : ",");
		// The 1 is the space that would join the entry to the line.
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

// 0 stands for an unknown mode, which never reaches lineHeightForMode.
int lineHeightOf(int mode)
{
	return findKitMode(mode) ? lineHeightForMode(mode) : 0;
}

// Compares the number only, so a high number that is no mode also gives true.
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
	// Width of a pixel over its height on a 4:3 screen: 320 x 200 gives 1.333 / 1.6 = 0.833,
	// pixels taller than wide, and 640 x 480 gives 1. Without the cast, 320 / 200 would be 1.
	return (4.0 / 3.0) / (static_cast<double>(mode.width) / mode.height);
}

const char *adapterNeeded(int mode)
{
	const KitMode *m = findKitMode(mode);
	// An unknown mode is answered with the SVGA name.
	return adapterName(m ? m->adapter : Adapter::Svga);
}

std::string paletteKind(const KitMode &mode)
{
	// Asked first, because a mode with a palette of its own may have few colours too; below this,
	// any count other than 2 or 4 is described as 16.
	if (modeTakesPalette(mode.code))
		return "own palette, " + std::to_string(mode.colors) + " entries";
	if (mode.colors == 2)
		return "fixed: black and white";
	if (mode.colors == 4)
		return "fixed: black, light cyan, light magenta, white";
	return "fixed: the 16 EGA colours";
}

// A decimal number is the kit's own mode number, a hexadecimal one the BIOS's: "13" is mode 13,
// but "13h" and "0x13" are mode 19. `note` is set only for an accepted hexadecimal number and
// otherwise left as it was.
int parseModeArgument(const std::string &text, std::string &note)
{
	std::string lower = text;
	for (char &c : lower)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	std::string_view digits = lower;
	int base = 10;
	// One marker is taken off at most, so "0x13h" keeps its h and fails below, as does a bare
	// "0x".
	if (digits.size() > 2 && digits.substr(0, 2) == "0x")
		digits.remove_prefix(2), base = 16;
	else if (digits.size() > 1 && digits.back() == 'h')
		digits.remove_suffix(1), base = 16;
	int value = 0;
	const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
	// from_chars stops at the first character it can't use, so the end is compared to refuse
	// "13x"; it also accepts a minus sign, which is refused here.
	if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || digits.empty() ||
	    digits[0] == '-' || digits[0] == '+')
		throw UsageError("--mode " + shown(text) + ": give a video mode number (" + kitModeList() +
		                 ") or a BIOS mode in hexadecimal, such as 13h");
	if (base == 10) {
		if (!findKitMode(value))
			throw UsageError("--mode " + shown(text) + ": mode " + text +
			                 " is not a video mode; the modes are " + kitModeList());
		return value;
	}
	// Being in the table is not enough: 14h is 20, a mode of the kit's that the BIOS does not
	// number. The modes named in this message are fixed text and must be kept in step with the
	// table by hand.
	if (value > LAST_BIOS_MODE || !findKitMode(value))
		throw UsageError(
		    "--mode " + shown(text) + ": BIOS mode " + hexNumber(value) +
		    " names no video mode here; the BIOS modes that do are 04h, 05h, 06h, 0Dh, "
		    "0Eh and 10h to 13h (video modes 4, 5, 6, 13, 14 and 16 to 19)");
	note = "--mode " + text + ": BIOS mode " + hexNumber(value) + " is video mode " +
	       std::to_string(value) + " (" + std::to_string(findKitMode(value)->width) + " x " +
	       std::to_string(findKitMode(value)->height) + ", " +
	       std::to_string(findKitMode(value)->colors) + " colours)";
	return value;
}

std::string describeModes()
{
	std::string out =
	    "mode  BIOS  screen       colours  palette                                         "
	    "adapters\n";
	for (const KitMode &m : GRAPHICS_MODES) {
		std::string adapters;
		for (Adapter a : {Adapter::Cga, Adapter::Ega, Adapter::Vga, Adapter::Svga})
			if (adapterHasMode(a, m.code))
				adapters += (adapters.empty() ? "" : " ") + std::string(adapterName(a));
		char line[200];
		const std::string bios = m.code <= LAST_BIOS_MODE ? hexNumber(m.code) : "kit";
		// The widths match the heading above; 46 is exactly the length of the four-colour palette
		// text, so a longer one would push the adapters out of line.
		std::snprintf(line, sizeof line, "%4d  %4s  %4d x %-4d %8d  %-46s  %s\n", m.code,
		              bios.c_str(), m.width, m.height, m.colors, paletteKind(m).c_str(),
		              adapters.c_str());
		out += line;
	}
	out += "BIOS: the BIOS's own mode of that number (in hexadecimal); kit: a mode that the kit\n"
	       "sets up itself and whose mouse it follows with an event handler of its own. Modes 19\n"
	       "and 20 show the same screen: 19 is the BIOS's mode 13h, 20 the kit's.\n";
	return out;
}

} // namespace placard
