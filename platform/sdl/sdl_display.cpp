// Placeholder until the SDL2 window display lands.
#include "platform/display_factory.h"

namespace placard {

std::unique_ptr<Display> makeSdlDisplay(const Settings &, const std::string &, std::string &error)
{
	error = "this build has no window display yet";
	return nullptr;
}

} // namespace placard
