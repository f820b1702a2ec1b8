// The nearest of a set of names to a mistyped one, for messages that name
// what was probably meant.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace placard {

// The edit distance of two words: insertions, deletions and changes.
std::size_t editDistance(const std::string &a, const std::string &b);

// The name in `names` nearest to `word`; empty when `names` is.
std::string nearestName(const std::string &word, const std::vector<std::string> &names);

} // namespace placard
