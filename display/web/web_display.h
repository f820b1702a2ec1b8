// The web display: the emulated screen in a canvas of the page, the page's
// keyboard and mouse, and the beep through Web Audio.
#pragma once

#include <memory>

#include "display/display.h"
#include "pc/settings.h"

namespace placard {

// The page's host script (the page's Module.placardHost) must be there.
std::unique_ptr<Display> makeWebDisplay(const Settings &settings);

} // namespace placard
