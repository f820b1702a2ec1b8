// How the tool's messages repeat a value from outside: escaped, and a long
// one cut to its start with its length (tool/common/names.h).
#include <gtest/gtest.h>

#include <string>

#include "tool/common/names.h"

namespace placard {
namespace {

TEST(ShownValue, EscapedAndCutToItsStartWithItsLength)
{
	const std::string at160(SHOWN_CHARACTERS, 'a');
	struct Case {
		std::string value;
		std::string shown;
	};
	const Case cases[] = {
	    {"photo.png", "photo.png"},
	    {"", ""},
	    {"Übersicht – ok.txt", "Übersicht – ok.txt"}, // UTF-8 stays as it is
	    {"bell\a\x1b[2Jtab\tdel\x7f", "bell\\x07\\x1B[2Jtab\\x09del\\x7F"},
	    {"cut\xC3", "cut\\xC3"},             // a sequence cut short
	    {"\xFF\xFE", "\\xFF\\xFE"},          // bytes that are not UTF-8
	    {"\xC0\xAF", "\\xC0\\xAF"},          // a longer form than needed
	    {"\xED\xA0\x80", "\\xED\\xA0\\x80"}, // a surrogate
	    {at160, at160},                      // just within the bound
	    {at160 + "b", at160 + "... (161 characters)"},
	    {std::string(1000000, 'x'),
	     std::string(SHOWN_CHARACTERS, 'x') + "... (1000000 characters)"},
	    // Characters, not bytes: a long UTF-8 value is cut between two.
	    {std::string(200, 'x') + "é", std::string(SHOWN_CHARACTERS, 'x') + "... (201 characters)"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(shown(c.value), c.shown) << c.value.substr(0, 40);
	// An escape counts as the one character it stands for.
	EXPECT_EQ(shown(std::string(SHOWN_CHARACTERS + 1, '\n')), [] {
		std::string s;
		for (std::size_t i = 0; i < SHOWN_CHARACTERS; ++i)
			s += "\\x0A";
		return s + "... (161 characters)";
	}());
}

} // namespace
} // namespace placard
