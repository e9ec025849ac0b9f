#include "game/teams.h"

#include "game/game.h"
#include "gamedata/fields.h"

namespace kt {

std::string TeamName(Game& g, int team) {
  // Team t's record shares its number with sector t's record, so the sector lookup finds it.
  if (team < 1 || team > team_field::kTeamCount) return "";
  return DecodeTeam(g.data().ReadRecord(g.config().SectorRecord(team))).Name;
}

}  // namespace kt
