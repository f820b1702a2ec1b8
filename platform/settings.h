// The settings of the platform layer, read from the environment. The
// presentation itself takes no arguments and reads no configuration; these
// choose how the emulated PC is shown and what hardware it has.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace placard {

enum class DisplayKind { Auto, Sdl, Terminal, Headless };

// Which modes testMode accepts: cga 4, 5, 6; ega adds 13, 14, 16; vga adds
// 17 to 23; svga adds 24 to 29.
enum class Adapter { Cga, Ega, Vga, Svga };

enum class Aspect { Monitor, Square }; // PLACARD_ASPECT: 4:3 monitor, or square pixels

struct Settings {
	DisplayKind display = DisplayKind::Auto;
	Adapter adapter = Adapter::Svga;
	bool mouse = true;
	std::optional<std::string> inputScript; // headless only
	std::optional<std::string> snapshotDir; // headless only
	Aspect aspect = Aspect::Monitor;
};

using EnvLookup = std::function<const char *(const char *)>;

// Fills `settings` from PLACARD_DISPLAY, PLACARD_ADAPTER, PLACARD_MOUSE,
// PLACARD_INPUT, PLACARD_SNAPSHOTS and PLACARD_ASPECT. Returns a message for
// the first value that is not one of the allowed ones.
std::optional<std::string> readSettings(Settings &settings, const EnvLookup &lookup);
std::optional<std::string> readSettingsFromEnvironment(Settings &settings);

bool adapterHasMode(Adapter adapter, int mode);

} // namespace placard
