#pragma once
// What a ship's death does to the records, whoever kills it: the victim's
// record, his fighters in space, his team slot and his ports. Terminal-free,
// shared by the game (ShipDestroyed) and the maintenance run (KillPlayer).

#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/record_source.h"

namespace kt {

// What the death found, for the lines the caller prints.
struct ShipDeath {
  std::string VictimName;
  double CreditsBefore = 0;  // the victim's credits before they were cleared
  int Ports = 0;             // ports the victim owned
  bool PortsToKiller = false;  // they passed to a player killer, treasuries kept
};

// A killer that is a player record of this universe.
bool IsPlayerRecord(const ConfigRecord& config, int record);

// The death's hand-over of a player's fighters in space: every sector whose
// fighters belong to `victim` gets the Mercenaries as their owner. Returns
// the sectors changed.
std::vector<int> HandFightersToMercenaries(RecordSource& data, const ConfigRecord& config, int victim);

// Records the death of player `victim` at the hands of `killer` (a player
// record, the victim himself for a death without a player killer, -1 the
// Xannor, -2 the Mercenaries). The victim: killed-by, sector 0, ports owned
// 0 and, with `clear_purse`, credits 0 and cloak 0. His sector fighters turn
// Mercenary; his team slot is cleared and his team field set to 0; his ports
// pass to a player killer other than himself (treasuries kept, the killer's
// count of ports raised) or else to nobody with their treasuries emptied.
// Writes are ordered so that a cut between two of them never creates a port
// or credits: the victim first, the killer last.
ShipDeath RecordShipDeath(DataFile& data, const ConfigRecord& config, int victim, int killer,
                          bool clear_purse = true);
// The same on any record source (the maintenance run's universe in memory).
ShipDeath RecordShipDeath(RecordSource& data, const ConfigRecord& config, int victim, int killer,
                          bool clear_purse = true);

}  // namespace kt
