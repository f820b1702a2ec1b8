// The player's rare messages of its own, on standard error.
#include "pc/messages.h"

#include <cstdio>

namespace placard {

void reportProblem(const std::string &message)
{
	std::fprintf(stderr, "placard: %s\n", message.c_str());
}

} // namespace placard
