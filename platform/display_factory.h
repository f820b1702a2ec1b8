// Choosing and starting a display back end for the settings.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/settings.h"

namespace placard {

// The back end that the settings ask for; `auto` takes the first of sdl,
// terminal and headless that this build has and that can start (on
// Windows: the window, unless the headless settings are given). On failure
// returns null and says why in `error`. `title` names what is presented (a
// window's title).
std::unique_ptr<Display> makeDisplay(const Settings &settings, const std::string &title,
                                     std::string &error);

// Each back end's own factory; null with `error` set when it cannot start.
std::unique_ptr<Display> makeHeadlessDisplay(const Settings &settings, std::string &error);
// The headless display with its input script given as text (the settings'
// script path is not read): for runs in this process that write no files.
std::unique_ptr<Display> makeHeadlessDisplay(const Settings &settings, std::string_view scriptText,
                                             std::string &error);
#if PLACARD_HAVE_SDL
std::unique_ptr<Display> makeSdlDisplay(const Settings &settings, const std::string &title,
                                        std::string &error);
#endif
#if PLACARD_HAVE_WIN32
std::unique_ptr<Display> makeWin32Display(const Settings &settings, const std::string &title,
                                          std::string &error);
#endif
#if PLACARD_HAVE_TERMINAL
std::unique_ptr<Display> makeTerminalDisplay(const Settings &settings, std::string &error);
#endif

} // namespace placard
