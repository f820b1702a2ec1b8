// The players that the studio's page hands over, kept for the life of the
// module.
#include "tool/players/given_players.h"

#include <array>

namespace placard {

namespace {

std::array<std::vector<uint8_t>, 3> &givenPlayers()
{
	static std::array<std::vector<uint8_t>, 3> players;
	return players;
}

std::size_t slot(PlayerTarget target)
{
	return static_cast<std::size_t>(target);
}

} // namespace

void givePlayer(PlayerTarget target, std::vector<uint8_t> bytes)
{
	givenPlayers().at(slot(target)) = std::move(bytes);
}

std::span<const std::uint8_t> embeddedPlayer(PlayerTarget target)
{
	return givenPlayers().at(slot(target));
}

} // namespace placard
