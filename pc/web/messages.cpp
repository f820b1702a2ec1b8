// The player's rare messages of its own in a web page: the browser's console.
#include "pc/messages.h"

#include <emscripten/console.h>

namespace placard {

void reportProblem(const std::string &message)
{
	emscripten_console_error(("placard: " + message).c_str());
}

} // namespace placard
