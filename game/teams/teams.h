#pragma once
// Teams as the rest of the game sees them: team t (1..50) lives in the
// record of sector t; a team is dead when its four member slots are empty.

#include <array>
#include <string>

#include "gamedata/records.h"

namespace kt {

struct Game;

// What LoadTeam finds. A dead team (or a number outside 1..50) has empty
// slots and nothing else loaded.
struct LoadedTeam {
  bool Dead = true;
  std::string Name;
  std::string Password;
  int Captain = 0;
  bool IsCaptain = false;  // the captain is the current player
  std::array<int, 4> Slots{};

  bool Full() const;
};

// The name of team t (1..50); empty when it has none or t is out of range.
std::string TeamName(Game& g, int team);

// Reads team t.
LoadedTeam LoadTeam(Game& g, int team);
// The team fields of the record of sector t (1..50), and writing them back
// (the sector's own fields are left as they were). Other numbers throw
// std::out_of_range.
TeamRecord ReadTeamRecord(Game& g, int team);
void WriteTeamRecord(Game& g, int team, const TeamRecord& rec);

// Player `record` is the current player or on his (non-zero) team.
bool IsTeamMate(Game& g, int record);

// The team lines of the ship report and the team menu. A member who finds
// his team without a valid captain is made captain. Returns whether the
// current player is the captain.
bool ShowTeamInfo(Game& g);

}  // namespace kt
