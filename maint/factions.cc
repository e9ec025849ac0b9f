#include "maint/factions.h"

#include "game/combat/ship_death.h"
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
  m.VisibleSector[static_cast<size_t>(p)] = 0;
  // The one way a ship dies, as in the game; the purse and the cloak stay
  // as they were (the dead player finds them at his next call).
  RecordShipDeath(m.data, m.config, p, killer, /*clear_purse=*/false);
}

std::string PlayerAlias(Maint& m, double p) {
  std::optional<int> r = InRange(p, 2, m.LastPlayer());
  return r ? ShownName(m.data.Text(*r, player_field::kNameLength)) : "";
}

double SectorNumber(Maint& m, int s, int offset) { return m.data.Number(m.SectorRec(s), offset); }
void SetSectorNumber(Maint& m, int s, int offset, double value) { m.data.SetNumber(m.SectorRec(s), offset, value); }

}  // namespace kt
