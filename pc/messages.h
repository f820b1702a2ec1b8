// The player's rare messages of its own (a bad setting, a display that
// cannot start), shown where the person who started it will see them.
#pragma once

#include <string>

namespace placard {

// "placard: MESSAGE" on standard error; on Windows, where a program with a
// window usually has none, in a message box instead.
void reportProblem(const std::string &message);

} // namespace placard
