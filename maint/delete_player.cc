#include "maint/delete_player.h"

#include "gamedata/fields.h"

namespace kt {

std::vector<int> RemoveFightersOf(RecordSource& data, const ConfigRecord& config, int p) {
  std::vector<int> sectors;
  for (int s = 1; s <= config.Sectors(); ++s) {
    Record r = data.ReadRecord(config.SectorRecord(s));
    if (GetNumber(r, sector_field::kFighterOwner) != p) continue;
    SetNumber(r, sector_field::kFighters, 0);
    SetNumber(r, sector_field::kFighterOwner, 0);
    data.WriteRecord(config.SectorRecord(s), r);
    sectors.push_back(s);
  }
  return sectors;
}

void DeletePlayer(Maint& m, int p) {
  UniverseImage& d = m.data;
  m.VisibleSector[static_cast<size_t>(p)] = 0;
  const double team = d.Number(p, player_field::kTeam);
  d.SetNumber(p, player_field::kLotteryPlays, 0);
  // A team number that names no team record is left alone.
  if (std::optional<int> t = InRange(team, 1, std::min(team_field::kTeamCount, m.Sectors()))) {
    for (int slot = 1; slot <= team_field::kMemberSlots; ++slot)
      if (d.Number(m.SectorRec(*t), team_field::MemberSlot(slot)) == p)
        d.SetNumber(m.SectorRec(*t), team_field::MemberSlot(slot), 0);
  }
  for (int n = 1; n <= m.Planets(); ++n) {
    if (d.Number(m.PlanetRec(n), planet_field::kOwner) != p) continue;
    d.SetNumber(m.PlanetRec(n), planet_field::kOwner, 0);
    d.SetNumber(m.PlanetRec(n), planet_field::kGroundForces, 0);
  }
  d.SetNumber(p, player_field::kNameLength, 0);
  d.SetNumber(p, player_field::kTeam, 0);
  RemoveFightersOf(d, m.config, p);
  m.side.ForgetPlayer(p);
  for (int r = 2; r <= m.LastPlayer(); ++r)
    if (d.Number(r, player_field::kKilledBy) == p) d.SetNumber(r, player_field::kKilledBy, kDeletedKiller);
}

void RemoveAlias(Maint& m, const std::string& alias) { m.side.RemoveAlias(alias); }

}  // namespace kt
