/*
 * Records a ship's death without using the terminal. The DataFile overload wraps the RecordSource
 * overload in one transaction. That overload rewrites the victim's record, hands his sector
 * fighters to the Mercenaries, clears his team slots, and passes on or frees his ports, writing
 * the killer's record last.
 */
#include "game/combat/ship_death.h"

#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "gamedata/text.h"

namespace kt {

bool IsPlayerRecord(const ConfigRecord& config, int record) {
  return record >= 2 && record <= config.LastPlayerRecord();
}

std::vector<int> HandFightersToMercenaries(RecordSource& data, const ConfigRecord& config, int victim) {
  std::vector<int> sectors;
  // Sector numbers 1 to Sectors map to records through config.SectorRecord; the returned list
  // holds sector numbers, not record numbers.
  for (int s = 1; s <= config.Sectors(); ++s) {
    const int n = config.SectorRecord(s);
    Record r = data.ReadRecord(n);
    if (GetNumber(r, sector_field::kFighterOwner) != victim) continue;
    SetNumber(r, sector_field::kFighterOwner, -2);  // the Mercenaries
    data.WriteRecord(n, r);
    sectors.push_back(s);
  }
  return sectors;
}

ShipDeath RecordShipDeath(DataFile& data, const ConfigRecord& config, int victim, int killer, bool clear_purse) {
  // The victim, his fighters, team and ports change together.
  RecordTransaction death(data);
  FileRecords records(data);
  ShipDeath result = RecordShipDeath(records, config, victim, killer, clear_purse);
  death.Commit();
  return result;
}

ShipDeath RecordShipDeath(RecordSource& data, const ConfigRecord& config, int victim, int killer, bool clear_purse) {
  ShipDeath death;
  // A victim outside the player records leaves every record untouched and returns an empty
  // ShipDeath.
  if (!IsPlayerRecord(config, victim)) return death;
  Record rec = data.ReadRecord(victim);
  PlayerRecord p = DecodePlayer(rec);
  death.VictimName = ShownName(p.Alias);
  death.CreditsBefore = p.Credits;
  // The team is kept before its field is zeroed, so his slot can still be found below.
  const double team = p.Team;
  SetNumber(rec, player_field::kKilledBy, killer);
  SetNumber(rec, player_field::kSector, 0);
  SetNumber(rec, player_field::kPortsOwned, 0);
  SetNumber(rec, player_field::kTeam, 0);
  if (clear_purse) {
    SetNumber(rec, player_field::kCredits, 0);
    SetNumber(rec, player_field::kCloak, 0);
  }
  data.WriteRecord(victim, rec);

  HandFightersToMercenaries(data, config, victim);

  // Only a whole team number from 1 to kTeamCount is looked up, in the record config.SectorRecord
  // gives for that number. Every slot holding the victim is cleared, and the record is written
  // only if one was.
  if (team >= 1 && team <= team_field::kTeamCount && team == static_cast<int>(team)) {
    const int n = config.SectorRecord(static_cast<int>(team));
    Record r = data.ReadRecord(n);
    bool changed = false;
    for (int slot = 1; slot <= team_field::kMemberSlots; ++slot) {
      if (GetNumber(r, team_field::MemberSlot(slot)) != victim) continue;
      SetNumber(r, team_field::MemberSlot(slot), 0);
      changed = true;
    }
    if (changed) data.WriteRecord(n, r);
  }

  // The Xannor (-1), the Mercenaries (-2) and a death with the victim as killer all give false, so
  // those ports go to owner 0 with their treasuries emptied.
  death.PortsToKiller = killer != victim && IsPlayerRecord(config, killer);
  for (int port = 1; port <= config.Ports(); ++port) {
    const int n = config.PortRecord(port);
    Record r = data.ReadRecord(n);
    if (GetNumber(r, port_field::kOwner) != victim) continue;
    ++death.Ports;
    SetNumber(r, port_field::kOwner, death.PortsToKiller ? killer : 0);
    if (!death.PortsToKiller) SetNumber(r, port_field::kTreasury, 0);
    data.WriteRecord(n, r);
  }
  // Example: a victim with three ports killed by record 5 raises record 5's ports owned by three.
  if (death.PortsToKiller && death.Ports > 0) {
    Record r = data.ReadRecord(killer);
    SetNumber(r, player_field::kPortsOwned, GetNumber(r, player_field::kPortsOwned) + death.Ports);
    data.WriteRecord(killer, r);
  }
  return death;
}

}  // namespace kt
