/*
 * Removes players from the run's universe in two stages. First, each listed player's own record is
 * cleared, along with his slot in his team's member list, and he is marked in a table indexed by
 * record number. Then one pass each over planets, sectors, the side files' radio messages and the
 * players' killed-by fields tests the stored owners or actors against that table. DeletePlayer and
 * the one-player RemoveFightersOf are one-element forms of the general calls.
 */
#include "maint/delete_player.h"

#include <cmath>

#include "gamedata/fields.h"

namespace kt {

std::vector<int> RemoveFightersOf(RecordSource& data, const ConfigRecord& config, int p) {
  // The comparison is exact: a stored owner of 3.0 matches p = 3, while 2.9 or 3.5 does not.
  return RemoveFightersOf(data, config, [p](double owner) { return owner == p; });
}

std::vector<int> RemoveFightersOf(RecordSource& data, const ConfigRecord& config,
                                  const std::function<bool(double)>& gone) {
  std::vector<int> sectors;
  const int count = config.Sectors();
  for (int s = 1; s <= count; ++s) {
    const int rec = config.SectorRecord(s);
    Record r = data.ReadRecord(rec);
    // Only a sector whose owner matches is written back; the others are read and left as they
    // were.
    if (!gone(GetNumber(r, sector_field::kFighterOwner))) continue;
    SetNumber(r, sector_field::kFighters, 0);
    SetNumber(r, sector_field::kFighterOwner, 0);
    data.WriteRecord(rec, r);
    sectors.push_back(s);
  }
  return sectors;
}

void DeletePlayer(Maint& m, int p) { DeletePlayers(m, {p}); }

void DeletePlayers(Maint& m, const std::vector<int>& players) {
  if (players.empty()) return;
  UniverseImage& d = m.data;
  const int last = m.LastPlayer();
  // The size is last+1, and at least 2, so a record number indexes the table directly; each number
  // in players must lie between 0 and last.
  std::vector<bool> deleted(static_cast<size_t>(std::max(last, 1)) + 1, false);
  for (int p : players) {
    deleted[static_cast<size_t>(p)] = true;
    m.VisibleSector[static_cast<size_t>(p)] = 0;
    const double team = d.Number(p, player_field::kTeam);
    d.SetNumber(p, player_field::kLotteryPlays, 0);
    // A team number that names no team record is left alone.
    if (std::optional<int> t = InRange(team, 1, std::min(team_field::kTeamCount, m.Sectors()))) {
      for (int slot = 1; slot <= team_field::kMemberSlots; ++slot)
        if (d.Number(m.SectorRec(*t), team_field::MemberSlot(slot)) == p)
          d.SetNumber(m.SectorRec(*t), team_field::MemberSlot(slot), 0);
    }
    d.SetNumber(p, player_field::kNameLength, 0);
    d.SetNumber(p, player_field::kTeam, 0);
  }
  // A stored actor that is exactly one of the deleted players' numbers.
  auto gone = [&](double who) {
    // The range and whole-number checks come before the table lookup, so a negative owner, 3.5 or
    // a number above last never indexes deleted and counts as not gone.
    return who >= 2 && who <= last && who == std::floor(who) && deleted[static_cast<size_t>(who)];
  };
  const int planets = m.Planets();
  for (int n = 1; n <= planets; ++n) {
    const int rec = m.PlanetRec(n);
    if (!gone(d.Number(rec, planet_field::kOwner))) continue;
    d.SetNumber(rec, planet_field::kOwner, 0);
    d.SetNumber(rec, planet_field::kGroundForces, 0);
  }
  RemoveFightersOf(d, m.config, gone);
  m.side.ForgetPlayers(gone);
  for (int r = 2; r <= last; ++r)
    if (gone(d.Number(r, player_field::kKilledBy))) d.SetNumber(r, player_field::kKilledBy, kDeletedKiller);
}

void RemoveAlias(Maint& m, const std::string& alias) { m.side.RemoveAlias(alias); }

}  // namespace kt
