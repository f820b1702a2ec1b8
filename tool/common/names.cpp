// The nearest name to a mistyped one.
#include "tool/common/names.h"

#include <algorithm>
#include <cstdint>

namespace placard {

std::size_t editDistance(const std::string &a, const std::string &b)
{
	std::vector<std::size_t> row(b.size() + 1);
	for (std::size_t j = 0; j <= b.size(); ++j)
		row[j] = j;
	for (std::size_t i = 1; i <= a.size(); ++i) {
		std::size_t diagonal = row[0];
		row[0] = i;
		for (std::size_t j = 1; j <= b.size(); ++j) {
			const std::size_t up = row[j];
			row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
			diagonal = up;
		}
	}
	return row[b.size()];
}

std::string nearestName(const std::string &word, const std::vector<std::string> &names)
{
	std::string best;
	std::size_t bestDistance = SIZE_MAX;
	for (const std::string &n : names)
		if (const std::size_t d = editDistance(word, n); d < bestDistance)
			best = n, bestDistance = d;
	return best;
}

} // namespace placard
