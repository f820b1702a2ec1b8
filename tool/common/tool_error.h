// The one way the authoring tool reports a failure: a message that says what
// is wrong and where, and the exit status it ends with.
#pragma once

#include <stdexcept>
#include <string>

namespace placard {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

class ToolError : public std::runtime_error {
public:
	explicit ToolError(const std::string &message, int status = EXIT_FAILED)
	    : std::runtime_error(message), status_(status)
	{
	}
	int status() const { return status_; }

private:
	int status_ = EXIT_FAILED;
};

class UsageError : public ToolError {
public:
	explicit UsageError(const std::string &message) : ToolError(message, EXIT_USAGE) {}
};

} // namespace placard
