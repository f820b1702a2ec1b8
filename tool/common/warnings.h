// Where the tool's warnings go: each one a sentence for the author, which
// the command line prints as "placard: warning: ...".
#pragma once

#include <functional>
#include <string>

namespace placard {

using WarningSink = std::function<void(const std::string &)>;

} // namespace placard
