// The players that the tool carries inside it, for announcements that run
// elsewhere than the tool does: the build puts them into the tool.
#pragma once

#include <cstdint>
#include <span>

namespace placard {

enum class PlayerTarget { Web, Windows };

// The stamped player of that kind, as the build made it; empty when this
// build has none.
std::span<const std::uint8_t> embeddedPlayer(PlayerTarget target);

// How a person names the kind: "web", "Windows".
const char *playerTargetName(PlayerTarget target);

} // namespace placard
