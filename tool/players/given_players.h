// The players of a tool that carries none inside it (the studio's
// WebAssembly): its page hands them over once, before the first build, and
// embeddedPlayer gives them back from then on.
#pragma once

#include <cstdint>
#include <vector>

#include "tool/players/embedded_players.h"

namespace placard {

// Keeps `bytes` as the player for `target`, in place of any given before.
void givePlayer(PlayerTarget target, std::vector<uint8_t> bytes);

} // namespace placard
