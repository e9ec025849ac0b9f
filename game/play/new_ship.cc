/*
 * Writes each ship field's start value into a player record from one table of offset and value
 * pairs. Some values are fixed, and the rest come from the configuration and the given day. The
 * record is changed only in memory.
 */
#include "game/play/new_ship.h"

#include <utility>

#include "gamedata/fields.h"

namespace kt {

void FitNewShip(Record& rec, const ConfigRecord& c, double today) {
  using namespace player_field;
  const std::pair<int, double> start[] = {
      {kLastCallDay, today}, {kKilledBy, 0}, {kTurnsLeft, c.TurnsPerDay}, {kShields, 1000},
      {kSector, 1}, {kFighters, c.StartFighters}, {kHolds, c.StartHolds}, {Cargo(kOre), 0},
      {Cargo(kOrganics), 0}, {Cargo(kEquipment), 0}, {kCredits, c.StartCredits}, {kTeam, 0},
      {kSensorRobots, 25}, {kMissiles, 1}, {kPreviousSector, 0}, {kLotteryPlays, 0},
      {kPortsOwned, 0}, {kGroundForces, 0}, {kCloak, -3}, {kMines, 0},
  };
  for (auto [offset, value] : start) SetNumber(rec, offset, value);
}

}  // namespace kt
