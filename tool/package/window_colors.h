// The text window's colour roles and the help band's places, with the
// names that the options of `placard build` and announcement.json give them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "package/package_records.h"

namespace placard {

enum class WindowColor { Window, Text, HelpBand, HelpText, Frame, Shadow };
constexpr std::size_t WINDOW_COLOR_COUNT = 6;
// "--window-color", "--text-color", ...
const char *windowColorOption(std::size_t which);
// "window", "text", ... as announcement.json names them
const char *windowColorKey(std::size_t which);

// "none", "top" and "bottom" for helpPlacement 0, 1 and 2, as --help-band
// and announcement.json name them; null for any other value.
const char *helpBandName(int placement);
// The helpPlacement of such a name; -1 for any other name.
int helpPlacementNamed(std::string_view name);

// The window record's field of a colour role, for a TextWindowSpec or a
// const one.
template <typename Spec>
auto &windowColorField(Spec &w, WindowColor role)
{
	switch (role) {
	case WindowColor::Window:
		return w.windowColor;
	case WindowColor::Text:
		return w.textColor;
	case WindowColor::HelpBand:
		return w.helpBandColor;
	case WindowColor::HelpText:
		return w.helpTextColor;
	case WindowColor::Frame:
		return w.frameColor;
	case WindowColor::Shadow:
		return w.shadowColor;
	}
	return w.windowColor;
}

// The window record's colour index in this role.
inline uint8_t windowColorOf(const TextWindowSpec &window, WindowColor role)
{
	return windowColorField(window, role);
}

} // namespace placard
