// The platform settings read from the environment, the adapters' modes, and
// the choice of display back end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/display_factory.h"
#include "pc/settings.h"
#include "platform/video_modes.h"

namespace placard {
namespace {

using Env = std::map<std::string, std::string>;

// Runs readSettings on a map in place of the real environment. A name not in the map gives null,
// as getenv does; the pointers given out belong to the map's strings, which live through the call.
// No value returned means success.
std::optional<std::string> readFrom(const Env &env, Settings &settings)
{
	return readSettings(settings, [&env](const char *name) -> const char * {
		auto it = env.find(name);
		return it == env.end() ? nullptr : it->second.c_str();
	});
}

TEST(Settings, UnsetOrEmptyGivesTheDefaults)
{
	// A variable set to nothing must act like one not set, so both environments go through the
	// same checks.
	for (const Env &env : {Env{}, Env{{"PLACARD_DISPLAY", ""},
	                                  {"PLACARD_ADAPTER", ""},
	                                  {"PLACARD_MOUSE", ""},
	                                  {"PLACARD_INPUT", ""},
	                                  {"PLACARD_SNAPSHOTS", ""},
	                                  {"PLACARD_ASPECT", ""},
	                                  {"PLACARD_SCALE", ""},
	                                  {"PLACARD_TERMINAL_GRAPHICS", ""},
	                                  {"PLACARD_TERMINAL_TEXT", ""}}}) {
		Settings settings;
		// Set to something other than the defaults first, so that a field the reader leaves
		// untouched shows up.
		settings.display = DisplayKind::Sdl; // every field is written
		settings.inputScript = "stale";
		ASSERT_EQ(readFrom(env, settings), std::nullopt);
		EXPECT_EQ(settings.display, DisplayKind::Auto);
		EXPECT_EQ(settings.adapter, Adapter::Svga);
		EXPECT_TRUE(settings.mouse);
		EXPECT_EQ(settings.inputScript, std::nullopt);
		EXPECT_EQ(settings.snapshotDir, std::nullopt);
		EXPECT_EQ(settings.aspect, Aspect::Monitor);
		EXPECT_EQ(settings.scale, Scale::Sharp);
		EXPECT_EQ(settings.terminalGraphics, TerminalGraphics::Auto);
		EXPECT_EQ(settings.terminalText, TerminalText::Pixels);
	}
}

TEST(Settings, EveryAllowedValueIsRead)
{
	// The check is a plain function pointer, which the lambdas fit because they capture nothing.
	struct Case {
		const char *variable;
		const char *value;
		bool (*check)(const Settings &);
	};
	const Case cases[] = {
	    {"PLACARD_DISPLAY", "auto",
	     [](const Settings &s) { return s.display == DisplayKind::Auto; }},
	    {"PLACARD_DISPLAY", "sdl", [](const Settings &s) { return s.display == DisplayKind::Sdl; }},
	    {"PLACARD_DISPLAY", "terminal",
	     [](const Settings &s) { return s.display == DisplayKind::Terminal; }},
	    {"PLACARD_DISPLAY", "headless",
	     [](const Settings &s) { return s.display == DisplayKind::Headless; }},
	    {"PLACARD_ADAPTER", "svga", [](const Settings &s) { return s.adapter == Adapter::Svga; }},
	    {"PLACARD_ADAPTER", "vga", [](const Settings &s) { return s.adapter == Adapter::Vga; }},
	    {"PLACARD_ADAPTER", "ega", [](const Settings &s) { return s.adapter == Adapter::Ega; }},
	    {"PLACARD_ADAPTER", "cga", [](const Settings &s) { return s.adapter == Adapter::Cga; }},
	    {"PLACARD_MOUSE", "on", [](const Settings &s) { return s.mouse; }},
	    {"PLACARD_MOUSE", "off", [](const Settings &s) { return !s.mouse; }},
	    {"PLACARD_ASPECT", "monitor",
	     [](const Settings &s) { return s.aspect == Aspect::Monitor; }},
	    {"PLACARD_ASPECT", "square", [](const Settings &s) { return s.aspect == Aspect::Square; }},
	    {"PLACARD_SCALE", "sharp", [](const Settings &s) { return s.scale == Scale::Sharp; }},
	    {"PLACARD_SCALE", "nearest", [](const Settings &s) { return s.scale == Scale::Nearest; }},
	    {"PLACARD_SCALE", "integer", [](const Settings &s) { return s.scale == Scale::Integer; }},
	    {"PLACARD_TERMINAL_GRAPHICS", "sixel",
	     [](const Settings &s) { return s.terminalGraphics == TerminalGraphics::Sixel; }},
	    {"PLACARD_TERMINAL_GRAPHICS", "kitty",
	     [](const Settings &s) { return s.terminalGraphics == TerminalGraphics::Kitty; }},
	    {"PLACARD_TERMINAL_GRAPHICS", "blocks",
	     [](const Settings &s) { return s.terminalGraphics == TerminalGraphics::Blocks; }},
	    {"PLACARD_TERMINAL_TEXT", "characters",
	     [](const Settings &s) { return s.terminalText == TerminalText::Characters; }},
	    {"PLACARD_TERMINAL_TEXT", "pixels",
	     [](const Settings &s) { return s.terminalText == TerminalText::Pixels; }},
	    {"PLACARD_INPUT", "/tmp/a script",
	     [](const Settings &s) { return s.inputScript == "/tmp/a script"; }},
	    {"PLACARD_SNAPSHOTS", "shots/",
	     [](const Settings &s) { return s.snapshotDir == "shots/"; }},
	};
	for (const Case &c : cases) {
		// A fresh Settings each time keeps one row's value from satisfying a later row.
		Settings settings;
		EXPECT_EQ(readFrom({{c.variable, c.value}}, settings), std::nullopt)
		    << c.variable << "=" << c.value;
		EXPECT_TRUE(c.check(settings)) << c.variable << "=" << c.value;
	}
}

TEST(Settings, AValueOutsideTheTableNamesVariableValueAndChoices)
{
	struct Case {
		const char *variable;
		const char *value;
		const char *allowed;
	};
	// The match is exact: a capital letter, as in Headless, or a leading space is refused and not
	// mended.
	const Case cases[] = {
	    {"PLACARD_DISPLAY", "x11", "auto, sdl, terminal or headless"},
	    {"PLACARD_DISPLAY", "Headless", "auto, sdl, terminal or headless"},
	    {"PLACARD_ADAPTER", "xga", "svga, vga, ega or cga"},
	    {"PLACARD_ADAPTER", " vga", "svga, vga, ega or cga"},
	    {"PLACARD_MOUSE", "yes", "on or off"},
	    {"PLACARD_ASPECT", "4:3", "monitor or square"},
	    {"PLACARD_SCALE", "linear", "sharp, nearest or integer"},
	    {"PLACARD_TERMINAL_GRAPHICS", "iterm", "auto, sixel, kitty or blocks"},
	    {"PLACARD_TERMINAL_TEXT", "cells", "pixels or characters"},
	};
	for (const Case &c : cases) {
		Settings settings;
		const auto error = readFrom({{c.variable, c.value}}, settings);
		ASSERT_TRUE(error.has_value()) << c.variable << "=" << c.value;
		// The first row expects PLACARD_DISPLAY='x11' is not allowed: use auto, sdl, terminal or
		// headless. The value is repeated as given, leading space included.
		EXPECT_EQ(*error,
		          std::string(c.variable) + "='" + c.value + "' is not allowed: use " + c.allowed);
	}
}

// The tool's options take the same names through the exported parsers.
TEST(Settings, EveryNameParsesBackToItsValue)
{
	// Goes from value to name and back, so a name changed on one side only fails here.
	for (const Adapter a : {Adapter::Cga, Adapter::Ega, Adapter::Vga, Adapter::Svga})
		EXPECT_EQ(parseAdapter(adapterName(a)), a) << adapterName(a);
	for (const DisplayKind d :
	     {DisplayKind::Auto, DisplayKind::Sdl, DisplayKind::Terminal, DisplayKind::Headless})
		EXPECT_EQ(parseDisplayKind(displayKindName(d)), d) << displayKindName(d);
	// The result is an optional, and an empty one does not equal false, so this also shows that
	// the name was understood.
	EXPECT_EQ(parseMouse("off"), false);
	EXPECT_EQ(parseAspect("square"), Aspect::Square);
	// Unlike a variable in the environment, where empty means the default, an empty name is
	// refused by the parser.
	for (const char *bad : {"", "VGA", "vga ", "xga"})
		EXPECT_EQ(parseAdapter(bad), std::nullopt) << bad;
	EXPECT_EQ(adapterNames(), "svga, vga, ega or cga");
}

TEST(Settings, AdaptersOfferTheirModesAndTextMode)
{
	// Each adapter has all the modes of the one before it plus its own, so the sets are built by
	// copying and adding: 4, 7, 14 and 20 modes.
	const std::set<int> cga = {3, 4, 5, 6};
	std::set<int> ega = cga;
	ega.insert({13, 14, 16});
	std::set<int> vga = ega;
	vga.insert({17, 18, 19, 20, 21, 22, 23});
	std::set<int> svga = vga;
	svga.insert({24, 25, 26, 27, 28, 29});
	const std::pair<Adapter, const std::set<int> *> adapters[] = {
	    {Adapter::Cga, &cga}, {Adapter::Ega, &ega}, {Adapter::Vga, &vga}, {Adapter::Svga, &svga}};
	for (const auto &[adapter, modes] : adapters) {
		// The range covers a negative number, gaps such as 7 to 12 and 15, and numbers above 255:
		// 259 must not pass for mode 3, whose low byte it shares.
		for (int mode = -1; mode <= 300; ++mode)
			EXPECT_EQ(adapterHasMode(adapter, mode), modes->count(mode) == 1)
			    << "adapter " << static_cast<int>(adapter) << " mode " << mode;
	}
}

// Runs `body` with standard output on /dev/null (not a terminal) and the
// graphical display variables unset, as in an unattended run.
template <typename Body>
void unattended(Body body)
{
	const char *names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
	std::map<std::string, std::string> saved;
	for (const char *name : names) {
		// The value is copied before unsetenv, which may invalidate the pointer from getenv. A
		// variable that was not set is not saved, and so stays unset afterwards.
		if (const char *value = std::getenv(name))
			saved[name] = value;
		unsetenv(name);
	}
	// What stdio still holds must go out to the real output before the descriptor changes, or it
	// would end in /dev/null.
	std::fflush(stdout);
	// The duplicate keeps the real output open while descriptor 1 points elsewhere; the second
	// dup2 below puts it back.
	const int savedOut = dup(STDOUT_FILENO);
	const int null = open("/dev/null", O_WRONLY);
	dup2(null, STDOUT_FILENO);
	close(null);
	body();
	dup2(savedOut, STDOUT_FILENO);
	close(savedOut);
	// Only variables that had a value come back, each with its old one.
	for (const auto &[name, value] : saved)
		setenv(name.c_str(), value.c_str(), 1);
}

TEST(DisplayFactory, UnattendedAutoIsHeadlessOnlyWithAScriptOrSnapshots)
{
	const std::string folder = ::testing::TempDir() + "placard-auto-snapshots";
	struct Case {
		DisplayKind kind;
		bool script, snapshots;
		const char *expected; // the display's name, or null for the message
	};
	// Headless asked for by name needs nothing more. Auto takes it only if a script or a snapshot
	// folder is set, and otherwise must give no display and the message.
	const Case cases[] = {
	    {DisplayKind::Headless, false, false, "headless"},
	    {DisplayKind::Auto, true, false, "headless"},
	    {DisplayKind::Auto, false, true, "headless"},
	    {DisplayKind::Auto, false, false, nullptr},
	};
	for (const Case &c : cases) {
		Settings settings;
		settings.display = c.kind;
		if (c.script)
			settings.inputScript = "/dev/null";
		if (c.snapshots)
			settings.snapshotDir = folder;
		// Starts with text in it, so that a successful call is seen to clear it.
		std::string error = "stale";
		std::unique_ptr<Display> display;
		// Only the making of the display runs with the output redirected; the checks come after
		// it, so their failures are still printed.
		unattended([&] { display = makeDisplay(settings, "title", error); });
		SCOPED_TRACE(std::string("script ") + (c.script ? "set" : "unset") + ", snapshots " +
		             (c.snapshots ? "set" : "unset"));
		if (c.expected == nullptr) {
			EXPECT_EQ(display, nullptr);
			EXPECT_EQ(error, NO_DISPLAY_MESSAGE);
			// There is no display to ask for its name in this case.
			continue;
		}
		ASSERT_NE(display, nullptr) << error;
		EXPECT_STREQ(display->name(), c.expected);
		EXPECT_EQ(error, "");
	}
	std::filesystem::remove_all(folder);
}

TEST(DisplayFactory, AHeadlessDisplayThatCannotStartSaysWhy)
{
	// Auto gets to the headless display because a script is set, and must then report its failure
	// just as the direct choice does.
	for (DisplayKind kind : {DisplayKind::Headless, DisplayKind::Auto}) {
		Settings settings;
		settings.display = kind;
		settings.inputScript = "/nonexistent/placard/script";
		std::string error;
		std::unique_ptr<Display> display;
		unattended([&] { display = makeDisplay(settings, "", error); });
		EXPECT_EQ(display, nullptr);
		// rfind from position 0 finds the text only at the very start, so this checks a prefix;
		// the system's own reason after it may vary.
		EXPECT_EQ(error.rfind("input script /nonexistent/placard/script: cannot open it: ", 0), 0u)
		    << error;
	}
}

TEST(DisplayFactory, ABackEndNotBuiltIsAnError)
{
	// Filled according to how the program was built: a back end asked for by name but not built
	// must give its own message, with no other display in its place.
	std::vector<std::pair<DisplayKind, std::string>> missing;
#if !PLACARD_HAVE_SDL
	missing.emplace_back(DisplayKind::Sdl, "this build has no sdl display");
#endif
#if !PLACARD_HAVE_TERMINAL
	missing.emplace_back(DisplayKind::Terminal, "this build has no terminal display");
#endif
	// GTEST_SKIP returns from the test, so a full build reports it as skipped and not as passed.
	if (missing.empty())
		GTEST_SKIP() << "this build has every display";
	for (const auto &[kind, message] : missing) {
		Settings settings;
		settings.display = kind;
		std::string error;
		EXPECT_EQ(makeDisplay(settings, "", error), nullptr);
		EXPECT_EQ(error, message);
	}
}

} // namespace
} // namespace placard
