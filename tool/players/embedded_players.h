// The players that the tool carries inside it for other platforms, made by
// their own builds and put into this one when it is built.
#pragma once

#include <cstdint>
#include <span>

namespace placard {

enum class PlayerTarget { Web, Windows, Dos };

// The player's bytes; empty when this build of the tool has none. Windows:
// the stamped placard-player.exe. DOS: the MZ placard-player.exe, which
// carries its own length. Web: the
// page template that `placard html` fills (display/web/page.html with the
// player's script in it).
std::span<const std::uint8_t> embeddedPlayer(PlayerTarget target);

} // namespace placard
