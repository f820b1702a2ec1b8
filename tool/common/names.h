// The nearest of a set of names to a mistyped one, for messages that name
// what was probably meant, and how a message repeats what it was given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace placard {

// The edit distance of two words: insertions, deletions and changes.
std::size_t editDistance(const std::string &a, const std::string &b);

// The name in `names` nearest to `word`; empty when `names` is.
std::string nearestName(const std::string &word, const std::vector<std::string> &names);

// The most characters of a value from outside that a message repeats.
constexpr std::size_t SHOWN_CHARACTERS = 160;

// A value from outside (a file name, an option's value, a line of text, a
// value of announcement.json) as a message repeats it: control characters
// and bytes that are not UTF-8 escaped (\x1B), and a value longer than
// SHOWN_CHARACTERS cut to its start and its length, so that a hostile
// value never makes a message longer than a line or two:
// "aaaa... (1000000 characters)".
std::string shown(std::string_view value);

} // namespace placard
