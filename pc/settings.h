// The settings of the platform layer, read from the environment. The
// presentation itself takes no arguments and reads no configuration; these
// choose how the emulated PC is shown and what hardware it has.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "display/display.h"
#include "platform/video_modes.h"

namespace placard {

enum class Aspect { Monitor, Square }; // PLACARD_ASPECT: 4:3 monitor, or square pixels
// PLACARD_SCALE, how the window enlarges the screen: the largest whole
// multiple that fits, then smoothly to the full size (sharp); nearest
// neighbour straight to the full size; whole multiples only, with borders.
enum class Scale { Sharp, Nearest, Integer };
// PLACARD_TERMINAL_GRAPHICS, how the terminal display draws a screen: the
// best that the terminal answers for (auto), or sixel images, the kitty
// graphics protocol or half blocks whatever it answers.
enum class TerminalGraphics { Auto, Sixel, Kitty, Blocks };
// PLACARD_TERMINAL_TEXT, how a terminal that draws images shows text mode:
// in pixels as the rest, or in the terminal's own characters.
enum class TerminalText { Pixels, Characters };

struct Settings {
	DisplayKind display = DisplayKind::Auto;
	Adapter adapter = Adapter::Svga;
	bool mouse = true;
	std::optional<std::string> inputScript; // headless only
	std::optional<std::string> snapshotDir; // headless only
	Aspect aspect = Aspect::Monitor;
	Scale scale = Scale::Sharp;
	TerminalGraphics terminalGraphics = TerminalGraphics::Auto;
	TerminalText terminalText = TerminalText::Pixels;
};

using EnvLookup = std::function<const char *(const char *)>;

// Fills `settings` from PLACARD_DISPLAY, PLACARD_ADAPTER, PLACARD_MOUSE,
// PLACARD_INPUT, PLACARD_SNAPSHOTS, PLACARD_ASPECT, PLACARD_SCALE,
// PLACARD_TERMINAL_GRAPHICS and PLACARD_TERMINAL_TEXT. Returns a message for
// the first value that is not one of the allowed ones.
std::optional<std::string> readSettings(Settings &settings, const EnvLookup &lookup);
std::optional<std::string> readSettingsFromEnvironment(Settings &settings);

// The values by the names that the variables and the authoring tool's
// options take; nothing for any other name.
std::optional<DisplayKind> parseDisplayKind(std::string_view name);
std::optional<Adapter> parseAdapter(std::string_view name);
std::optional<bool> parseMouse(std::string_view name); // on, off
std::optional<Aspect> parseAspect(std::string_view name);
std::optional<Scale> parseScale(std::string_view name);

// The allowed names for a message, the default first: "svga, vga, ega or cga".
std::string displayKindNames();
std::string adapterNames();
std::string mouseNames();
std::string aspectNames();
std::string scaleNames();

const char *displayKindName(DisplayKind kind);
const char *adapterName(Adapter adapter);

} // namespace placard
