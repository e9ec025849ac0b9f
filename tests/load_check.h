#pragma once
// The check of a whole universe after many callers played it, made from the
// file alone (no part of the game is asked):
//   - the file has the game's layout and every record reads as its kind:
//     names within their field, sectors, teams, port classes and warps in
//     range, text without control bytes;
//   - the universe consistency check of the tests;
//   - no count is negative (ships, sectors, ports, planets) and no ship
//     carries more cargo than its holds or more holds than the maximum;
//   - ports stay where they were (none created, lost or moved), every planet
//     that is taken lies in exactly one sector;
//   - every player owns exactly the ports that name him as their owner;
//   - what the rules only move from place to place, destroy, or create at
//     known sources adds up: the living ships, the sectors and the planets
//     together hold no more fighters, mines, missiles and ground forces, and
//     the ships and planets no more goods, than there were, plus what the
//     callers asked for at Earth, a new ship per call, a new planet per name
//     given to one, what the planets can have grown in the time played and
//     (goods) what the ports can have sold.
//     A bribe, a surrender, a take from a planet or a purchase counted twice
//     shows here;
//   - cargo holds, sensor robots and shields likewise (Earth and new ships).
// Credits are not totalled: the lottery and the ports pay out amounts no
// bound can follow (a lottery ticket may win 100 million); what protects
// them is the decision check at commit, which the race tests drive.

#include <map>
#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/records.h"

namespace kt::testing {

// Totals of the universe that the checks compare before and after.
struct UniverseTally {
  double holds = 0;   // of living ships
  double robots = 0;  // of living ships
  double shields = 0; // of living ships
  // Of living ships, sectors (every owner) and taken planets, as each holds them.
  double fighters = 0, mines = 0, missiles = 0, ground_forces = 0;
  double goods = 0;  // ore, organics and equipment in living ships' holds and planet stores
  std::map<int, int> port_in_sector;  // sector -> port
  std::map<int, PlanetRecord> planets;  // the taken planets, by number
  std::map<int, PortRecord> ports;      // every port, by number
  int planets_taken = 0;
};
UniverseTally TallyUniverse(const DataFile& data, const ConfigRecord& config);

// Faults of the file as it stands; empty when whole.
std::vector<std::string> WholeFileFaults(const DataFile& data, const ConfigRecord& config);

// What the callers may have added: counts asked at Earth by item (as the
// shop's question names it) and the calls made (each may fit out one ship).
struct CallerLedger {
  std::map<std::string, long long> asked_at_earth;
  long long calls = 0;
  // When the play ended (day number, minute of the day), and how long it
  // lasted in days: the time in which planets and ports grew.
  double end_day = 0, end_minute = 0, played_days = 0;
  // Names given to new planets: each may have made a planet, which starts
  // with its own fighters, ground forces and goods.
  long long planets_named = 0;
};

// Faults of the totals after the play against those before it.
std::vector<std::string> ConservationFaults(const UniverseTally& before, const UniverseTally& after,
                                            const CallerLedger& ledger, const ConfigRecord& config);

}  // namespace kt::testing
