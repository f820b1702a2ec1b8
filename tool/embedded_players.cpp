// The players carried inside the tool: their bytes are generated into the
// build tree by placard-embed (see tool/CMakeLists.txt).
#include "tool/embedded_players.h"

#include <cstddef>

extern const unsigned char PLACARD_WEB_PLAYER[];
extern const std::size_t PLACARD_WEB_PLAYER_SIZE;

namespace placard {

std::span<const std::uint8_t> embeddedPlayer(PlayerTarget target)
{
	switch (target) {
	case PlayerTarget::Web:
		return {reinterpret_cast<const std::uint8_t *>(PLACARD_WEB_PLAYER),
		        PLACARD_WEB_PLAYER_SIZE};
	case PlayerTarget::Windows:
		return {};
	}
	return {};
}

} // namespace placard
