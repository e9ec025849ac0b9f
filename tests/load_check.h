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
//   - what only the Earth shop and a new ship create (cargo holds, sensor
//     robots, shields) adds up: the living ships hold no more than there
//     was, plus what the callers asked for at Earth, plus a new ship per call.
// Credits, fighters and mines are not totalled: port prices are drawn at
// random, planets breed fighters and mines with time, and fights destroy
// both at random; what protects them is the atomic action, which the kills
// exercise and the consistency check watches.

#include <map>
#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"

namespace kt::testing {

// Totals of the universe that the checks compare before and after.
struct UniverseTally {
  double holds = 0;   // of living ships
  double robots = 0;  // of living ships
  double shields = 0; // of living ships
  std::map<int, int> port_in_sector;  // sector -> port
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
};

// Faults of the totals after the play against those before it.
std::vector<std::string> ConservationFaults(const UniverseTally& before, const UniverseTally& after,
                                            const CallerLedger& ledger, const ConfigRecord& config);

}  // namespace kt::testing
