// Files of a test: a file's bytes read whole, and bytes written as a file.
#pragma once

#include <filesystem>
#include <string>

namespace placard::test {

// The file's bytes; empty when it cannot be read.
std::string slurp(const std::filesystem::path &file);
// Writes `bytes` as the whole of `file`.
void spit(const std::filesystem::path &file, const std::string &bytes);

} // namespace placard::test
