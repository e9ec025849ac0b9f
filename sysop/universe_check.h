#pragma once
// The one consistency check of a game: what the records must keep among
// themselves (the rules combat, deaths and the maintenance run follow), the
// values each field may hold, the warps as the generator makes them and the
// side files. KTSYSOP check reports every fault as one line; the tests ask
// the same questions of the universes they play in.

#include <array>
#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/record_source.h"

namespace kt {

struct Fault {
  std::string Place;  // "player 5", "sector 12", "ktname.dat line 3"
  std::string Text;   // what is wrong, with the values: "holds 40 fighters of dead player 5"
  std::string Line() const { return Place + " " + Text; }
};

// What the records must keep among themselves: every player's count of ports
// owned matches the ports that name him (and no port is owned by a dead or
// free player or by no player record), a dead player stands in sector 0
// (also in the game's table of player sectors, when given), team slots and
// the players' team fields agree, no sector holds fighters of a dead or free
// player or a negative number of fighters or mines, and a planet named by a
// sector is not free and in no other sector.
std::vector<Fault> ConsistencyFaults(const RecordSource& data, const ConfigRecord& config,
                                     const std::vector<int>* player_sectors = nullptr);

// Stored values no play produces: a field outside its range (a player in no
// sector, a port of class 7, 1E37 fighters), two players with one alias, a
// sector's port that is not in that sector.
std::vector<Fault> RecordValueFaults(const RecordSource& data, const ConfigRecord& config);

// The warps as the generator makes them: every destination a sector of the
// universe, every short warp (slots 1 to 5) answered by one back in the same
// slot, every sector with a warp and a way to sector 1.
std::vector<Fault> WarpFaults(const RecordSource& data, const ConfigRecord& config);

// The warp slots of every sector: [sector][slot 1-6] (index 0 unused).
std::vector<std::array<int, 7>> ReadWarps(const RecordSource& data, const ConfigRecord& config);
// Sectors from which sector 1 cannot be reached along the sectors' own warps.
std::vector<int> SectorsCutOffFromSectorOne(const std::vector<std::array<int, 7>>& warps);

// The side files in the current directory: alias lines that name no player
// and players with no alias line, text files whose last line has no line
// end, a radio file cut inside a message.
std::vector<Fault> SideFileFaults(const RecordSource& data, const ConfigRecord& config);

// The line KT-INIT writes into a new alias file; it names nobody on purpose.
constexpr const char* kDummyAliasLine = "Dummy,Dummy,Dummy,Dummy";

}  // namespace kt
