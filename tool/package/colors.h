// The colour options: a window colour as an index or #rrggbb, and the text
// page's colours as numbers or names.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "pc/screen.h"

namespace placard {

struct ColorChoice {
	std::optional<int> index; // a colour index, 0 to 255
	std::optional<Rgb6> rgb;  // #rrggbb, as 6-bit levels
	std::string text;         // as given
};

// Throws UsageError naming `option`.
ColorChoice parseColorChoice(const std::string &text, const std::string &option);

// A text-mode colour 0 to 15 by number or by name ("light-blue", "yellow");
// -1 when it is neither.
int textColorByName(const std::string &text);
const char *textColorName(int c);

struct PageColors {
	int background = 0; // 0 to 7
	int text = 7;       // 0 to 15
};
// "BACKGROUND,TEXT"; throws UsageError.
PageColors parsePageColors(const std::string &text);

std::string rgbText(const Rgb6 &c); // "(r, g, b)"

} // namespace placard
