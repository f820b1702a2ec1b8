// Files of a test.
#include "support/files.h"

#include <fstream>
#include <iterator>

namespace placard::test {

std::string slurp(const std::filesystem::path &file)
{
	// Binary mode keeps line ends as they are on every platform.
	std::ifstream in(file, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const std::filesystem::path &file, const std::string &bytes)
{
	// The temporary stream closes at the semicolon, so the bytes are written out before spit
	// returns.
	std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace placard::test
