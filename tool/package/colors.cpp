// Parsing colour options.
#include "tool/package/colors.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "pc/palettes.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/image.h"

namespace placard {

namespace {

// The position of a name is its colour number, and lookups in both directions depend on that. The
// first eight entries are also the ones allowed as a page background, so the order must not
// change.
constexpr std::array<const char *, 16> NAMES = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light-grey",    "dark-grey", "light-blue", "light-green", "light-cyan",
    "light-red", "light-magenta", "yellow",    "white",
};

// Brings spellings to one form before they are compared: "Light_Gray" loses its underscore, goes
// to lower case and ends as "lightgrey". The table's own names pass through here too, so their
// hyphens do not matter.
std::string squeeze(const std::string &text)
{
	std::string s;
	for (char c : text)
		if (c != '-' && c != '_' && c != ' ')
			s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
	for (std::size_t at; (at = s.find("gray")) != std::string::npos;)
		s.replace(at, 4, "grey");
	return s;
}

// Succeeds only when the number takes up the whole text: "12a" stops before the end and fails, as
// do a leading space and a value too large for an int.
bool parseInt(const std::string &text, int &value)
{
	const char *end = text.data() + text.size();
	const auto r = std::from_chars(text.data(), end, value);
	return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

int hexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

} // namespace

ColorChoice parseColorChoice(const std::string &text, const std::string &option)
{
	ColorChoice choice;
	choice.text = text;
	if (text.size() == 7 && text[0] == '#') {
		int v[6];
		for (int i = 0; i < 6; ++i)
			if ((v[i] = hexDigit(text[i + 1])) < 0)
				throw UsageError(option + " " + text +
				                 ": not a colour (#rrggbb or an index 0 to 255)");
		// Two hex digits make one 8-bit level, the first counting sixteenfold: "#ff8000" gives
		// 255, 128 and 0, which toRgb6 then brings to 6-bit levels.
		choice.rgb =
		    toRgb6(static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
		           static_cast<uint8_t>(v[4] * 16 + v[5]));
		return choice;
	}
	int index = 0;
	if (parseInt(text, index) && index >= 0 && index <= 255) {
		choice.index = index;
		return choice;
	}
	// A name stands for its colour as the 16-colour modes and text mode show
	// it, so that it looks the same in every mode.
	const int named = parseInt(text, index) ? -1 : textColorByName(text);
	if (named < 0)
		throw UsageError(option + " " + text +
		                 ": not a colour (#rrggbb, an index 0 to 255 or a colour name such as "
		                 "light-blue)");
	choice.rgb = startingPalette(16)[static_cast<std::size_t>(named)];
	return choice;
}

int textColorByName(const std::string &text)
{
	int value = 0;
	// A text that is a number is settled here, so 16 gives -1 and is not tried as a name.
	if (parseInt(text, value))
		return value >= 0 && value <= 15 ? value : -1;
	const std::string s = squeeze(text);
	// Plain "grey" is not in the table and is taken as colour 7, the same as light-grey.
	if (s == "grey" || s == "lightgrey")
		return 7;
	for (int i = 0; i < 16; ++i)
		if (squeeze(NAMES[i]) == s)
			return i;
	return -1;
}

const char *textColorName(int c)
{
	// The mask keeps the index inside the table for any int: 17 gives "blue".
	return NAMES[static_cast<std::size_t>(c & 15)];
}

PageColors parsePageColors(const std::string &text)
{
	const auto comma = text.find(',');
	if (comma == std::string::npos)
		throw UsageError("--page-colors " + shown(text) +
		                 ": give BACKGROUND,TEXT, for instance 1,14 or blue,yellow");
	PageColors colors;
	colors.background = textColorByName(text.substr(0, comma));
	colors.text = textColorByName(text.substr(comma + 1));
	// An unknown name arrives as -1 and is refused by the same test as a number above 7.
	if (colors.background < 0 || colors.background > 7)
		throw UsageError("--page-colors " + shown(text) +
		                 ": the background must be 0 to 7 or one of black, blue, green, "
		                 "cyan, red, magenta, brown, light-grey");
	if (colors.text < 0)
		throw UsageError("--page-colors " + shown(text) +
		                 ": the text colour must be 0 to 15 or a colour name");
	return colors;
}

std::string rgbText(const Rgb6 &c)
{
	return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
	       ")";
}

} // namespace placard
