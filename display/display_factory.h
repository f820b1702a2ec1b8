// Choosing and starting a display back end for the settings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/headless/frame_sink.h"

#include "display/display.h"
#include "pc/settings.h"

namespace placard {

// What `auto` says where it finds nothing to present on.
inline constexpr const char *NO_DISPLAY_MESSAGE =
    "no window system and no terminal to present on: run it in a terminal or on a desktop, "
    "or with PLACARD_DISPLAY=headless";

// The back end that the settings ask for; `auto` takes the first of sdl and
// terminal that this build has and that can start, then headless where
// PLACARD_INPUT or PLACARD_SNAPSHOTS is set, and fails with
// NO_DISPLAY_MESSAGE otherwise (on Windows: the window, unless the
// headless settings are given). On failure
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

// The headless display with its input script from `scriptText`, or from the
// settings' script path when null, that shows every poll and its end to
// `sink` (which must outlive it). No snapshots are saved.
std::unique_ptr<Display> makeRecordingDisplay(const Settings &settings,
                                              std::optional<std::string_view> scriptText,
                                              FrameSink &sink, std::string &error);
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
