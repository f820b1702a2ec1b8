// Choosing the display back end: the one the settings name, or for `auto`
// the window or the terminal where one can start here, else headless when
// a script or snapshots are set.
#include "display/display_factory.h"

#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace placard {

namespace {

[[maybe_unused]] bool graphicalDisplayAvailable()
{
	for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
		const char *value = std::getenv(name);
		if (value != nullptr && *value != '\0')
			return true;
	}
	return false;
}

std::unique_ptr<Display> makeAuto(const Settings &settings,
                                  [[maybe_unused]] const std::string &title, std::string &error)
{
	[[maybe_unused]] std::string ignored;
#if PLACARD_HAVE_WIN32
	// Windows always has a desktop to show a window on; an input script or a
	// snapshot folder asks for a headless run. A window that cannot open
	// says why.
	if (!settings.inputScript && !settings.snapshotDir)
		return makeWin32Display(settings, title, error);
#endif
#if PLACARD_HAVE_SDL
	if (graphicalDisplayAvailable()) {
		if (auto display = makeSdlDisplay(settings, title, ignored))
			return display;
	}
#endif
#if PLACARD_HAVE_TERMINAL
	if (isatty(STDOUT_FILENO) == 1) {
		if (auto display = makeTerminalDisplay(settings, ignored))
			return display;
	}
#endif
	// Headless only where a script or snapshots were asked for: a person
	// who started it from a file manager, cron or ssh without a terminal
	// learns why nothing shows instead of seeing a run end unwatched.
	// Headless can only fail on its own settings (a bad input script, a
	// snapshot folder that cannot be made), and those are errors.
	if (settings.inputScript || settings.snapshotDir)
		return makeHeadlessDisplay(settings, error);
	error = NO_DISPLAY_MESSAGE;
	return nullptr;
}

std::unique_ptr<Display> makeChosen(const Settings &settings,
                                    [[maybe_unused]] const std::string &title, std::string &error)
{
	switch (settings.display) {
	case DisplayKind::Auto:
		return makeAuto(settings, title, error);
	case DisplayKind::Headless:
		return makeHeadlessDisplay(settings, error);
	case DisplayKind::Sdl:
#if PLACARD_HAVE_SDL
		return makeSdlDisplay(settings, title, error);
#else
		error = std::string("this build has no ") + displayKindName(settings.display) + " display";
		return nullptr;
#endif
	case DisplayKind::Terminal:
#if PLACARD_HAVE_TERMINAL
		return makeTerminalDisplay(settings, error);
#else
		error = std::string("this build has no ") + displayKindName(settings.display) + " display";
		return nullptr;
#endif
	}
	error = "unknown display";
	return nullptr;
}

} // namespace

std::unique_ptr<Display> makeDisplay(const Settings &settings, const std::string &title,
                                     std::string &error)
{
	error.clear();
	auto display = makeChosen(settings, title, error);
	if (!display && error.empty())
		error = "the display cannot start";
	return display;
}

} // namespace placard
