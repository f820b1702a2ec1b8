// Running a built program as its own process for a test, with its output
// captured.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace placard::test {

struct ProcessResult {
	int status = -1; // exit status, or 128 + the signal that ended it
	std::string out;
	std::string err;
};

enum class Environment { Inherited, OnlyGiven };

// Runs `program` with `args` in `dir`, with the environment extended by (or,
// with OnlyGiven, made of) `env`. Standard output and error are captured in
// files in `dir`.
ProcessResult runProcess(const std::filesystem::path &dir, const std::string &program,
                         const std::vector<std::string> &args,
                         const std::map<std::string, std::string> &env = {},
                         Environment environment = Environment::Inherited);

} // namespace placard::test
