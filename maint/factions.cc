#include "maint/factions.h"

#include "gamedata/fields.h"
#include "gamedata/text.h"

namespace kt {

std::vector<int> FindPath(Maint& m, int from, int to) {
  if (from == to) return {};
  if (!m.Map.Loaded()) m.Map.Load(m.data, m.config);
  std::optional<std::vector<int>> course = m.Map.ShortestPath(from, to, nullptr);
  if (!course) {
    m.Both("*** Error - Sector path not found - from sector" + NumberText(from) + " to sector " + NumberText(to));
    return {};
  }
  return *course;
}

void KillPlayer(Maint& m, int p, int killer) {
  UniverseImage& d = m.data;
  m.VisibleSector[static_cast<size_t>(p)] = 0;
  d.SetNumber(p, player_field::kKilledBy, killer);
  d.SetNumber(p, player_field::kSector, 0);
  d.SetNumber(p, player_field::kPortsOwned, 0);
  for (int n = 1; n <= m.Ports(); ++n) {
    if (d.Number(m.PortRec(n), port_field::kOwner) != p) continue;
    d.SetNumber(m.PortRec(n), port_field::kOwner, 0);
    d.SetNumber(m.PortRec(n), port_field::kTreasury, 0);
  }
  for (int s = 1; s <= m.Sectors(); ++s)
    if (SectorNumber(m, s, sector_field::kFighterOwner) == p)
      SetSectorNumber(m, s, sector_field::kFighterOwner, kMercenaries);
  const double team = d.Number(p, player_field::kTeam);
  if (team == 0) return;
  if (std::optional<int> t = InRange(team, 1, std::min(team_field::kTeamCount, m.Sectors()))) {
    for (int slot = 1; slot <= team_field::kMemberSlots; ++slot)
      if (SectorNumber(m, *t, team_field::MemberSlot(slot)) == p)
        SetSectorNumber(m, *t, team_field::MemberSlot(slot), 0);
  }
  d.SetNumber(p, player_field::kTeam, 0);
}

std::string PlayerAlias(Maint& m, double p) {
  std::optional<int> r = InRange(p, 2, m.LastPlayer());
  return r ? m.data.Text(*r, player_field::kNameLength) : "";
}

double SectorNumber(Maint& m, int s, int offset) { return m.data.Number(m.SectorRec(s), offset); }
void SetSectorNumber(Maint& m, int s, int offset, double value) { m.data.SetNumber(m.SectorRec(s), offset, value); }

}  // namespace kt
