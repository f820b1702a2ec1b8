// The players that the tool carries inside it. Each one the build has is a
// generated source (embedded_player.cpp.in) that takes in the player file
// whole and names its first and its end byte; PLACARD_EMBEDS_<KIND> says
// which ones there are.
#include "tool/embedded_players.h"

namespace placard {

namespace {

#define PLACARD_DECLARE_PLAYER(name)                                                               \
	extern "C" const std::uint8_t name##_begin[];                                                  \
	extern "C" const std::uint8_t name##_end[];

#if PLACARD_EMBEDS_WINDOWS
PLACARD_DECLARE_PLAYER(placard_windows_player)
#endif
#if PLACARD_EMBEDS_WEB
PLACARD_DECLARE_PLAYER(placard_web_player)
#endif

} // namespace

std::span<const std::uint8_t> embeddedPlayer(PlayerTarget target)
{
	switch (target) {
	case PlayerTarget::Windows:
#if PLACARD_EMBEDS_WINDOWS
		return {placard_windows_player_begin, placard_windows_player_end};
#else
		return {};
#endif
	case PlayerTarget::Web:
#if PLACARD_EMBEDS_WEB
		return {placard_web_player_begin, placard_web_player_end};
#else
		return {};
#endif
	}
	return {};
}

const char *playerTargetName(PlayerTarget target)
{
	switch (target) {
	case PlayerTarget::Windows:
		return "Windows";
	case PlayerTarget::Web:
		return "web";
	}
	return "";
}

} // namespace placard
