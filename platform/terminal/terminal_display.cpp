// Placeholder until the terminal display lands.
#include "platform/display_factory.h"

namespace placard {

std::unique_ptr<Display> makeTerminalDisplay(const Settings &, std::string &error)
{
	error = "this build has no terminal display yet";
	return nullptr;
}

} // namespace placard
