// The players carried inside the tool: their bytes are generated into the
// build tree by placard-embed (see tool/CMakeLists.txt), empty where the
// build has no such player.
#include "tool/players/embedded_players.h"

#include <cstddef>

extern const unsigned char PLACARD_WEB_PLAYER[];
extern const std::size_t PLACARD_WEB_PLAYER_SIZE;
extern const unsigned char PLACARD_WINDOWS_PLAYER[];
extern const std::size_t PLACARD_WINDOWS_PLAYER_SIZE;
extern const unsigned char PLACARD_DOS_PLAYER[];
extern const std::size_t PLACARD_DOS_PLAYER_SIZE;

namespace placard {

std::span<const std::uint8_t> embeddedPlayer(PlayerTarget target)
{
	switch (target) {
	case PlayerTarget::Web:
		return {reinterpret_cast<const std::uint8_t *>(PLACARD_WEB_PLAYER),
		        PLACARD_WEB_PLAYER_SIZE};
	case PlayerTarget::Windows:
		return {reinterpret_cast<const std::uint8_t *>(PLACARD_WINDOWS_PLAYER),
		        PLACARD_WINDOWS_PLAYER_SIZE};
	case PlayerTarget::Dos:
		return {reinterpret_cast<const std::uint8_t *>(PLACARD_DOS_PLAYER),
		        PLACARD_DOS_PLAYER_SIZE};
	}
	return {};
}

} // namespace placard
