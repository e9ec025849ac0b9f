/*
 * Builds a repeatable mid-game universe for the maintenance tests. A blank FixtureUniverse file is
 * written first. It is then loaded into a UniverseImage, filled with sectors, players, teams,
 * ports and planets, and committed back in one write. Every choice is drawn through below(n) from
 * an mt19937 seeded by the caller, so the same seed and size give the same files. Aliases are
 * appended as each player is made; radio messages and news lines are written after the commit
 * through their own files.
 */
#include "tests/maint_universe.h"

#include <random>
#include <string>
#include <vector>

#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "maint/universe_image.h"
#include "tests/fixture_universe.h"

namespace kt::testing {

void MakeMidGameUniverse(uint32_t seed, const MidGameSize& size) {
  { FixtureUniverse blank({size.players, size.sectors, size.ports, size.planets}); }
  std::mt19937 gen(seed);
  // Returns 0 to n - 1 and needs n > 0, so sizes must keep more than 7 sectors and more than one
  // player record.
  auto below = [&](int n) { return static_cast<int>(gen() % static_cast<uint32_t>(n)); };
  UniverseImage u;
  u.Load(kDataFileName);
  ConfigRecord c = DecodeConfig(u.ReadRecord(1));
  c.XannorHQ = 500;
  c.LastMaintenanceDay = 70;
  Record config = u.ReadRecord(1);
  EncodeConfig(c, config);
  u.WriteRecord(1, config);
  const int sectors = c.Sectors();
  auto sector = [&](int s) { return c.SectorRecord(s); };

  // A ring with extra one- and two-way warps.
  for (int s = 1; s <= sectors; ++s) {
    SectorRecord rec = DecodeSector(u.ReadRecord(sector(s)));
    // Warp 0 goes to the next sector and warp 1 to the previous one, wrapping around the ring.
    // With 30 sectors, sector 30 goes on to 1, and sector 1 goes back to (1 + 28) % 30 + 1 = 30.
    rec.Warps[0] = s % sectors + 1;
    rec.Warps[1] = (s + sectors - 2) % sectors + 1;
    // Adds zero to three more warps to random sectors, which may repeat or point back at the
    // sector itself.
    for (int slot = 2; slot < 2 + below(4); ++slot) rec.Warps[static_cast<size_t>(slot)] = 1 + below(sectors);
    Record r = u.ReadRecord(sector(s));
    EncodeSector(rec, r);
    u.WriteRecord(sector(s), r);
  }
  for (int p = 2; p <= c.LastPlayerRec; ++p) {
    PlayerRecord pl;
    pl.Alias = "Player Number" + std::to_string(p);
    pl.NameLength = static_cast<double>(pl.Alias.size());
    pl.LastCallDay = 40 + below(35);
    // One chance in six of being dead, killed by a player record from 2 up to the last, which can
    // be the player himself.
    pl.KilledBy = below(6) == 0 ? 2 + below(c.LastPlayerRec - 1) : 0;
    pl.TurnsLeft = 200;
    pl.Shields = below(3000);
    pl.Sector = 1 + below(sectors);
    pl.Fighters = below(20000);
    pl.Holds = 50;
    pl.Credits = below(2000000);
    pl.Team = below(3) == 0 ? 1 + below(10) : 0;
    pl.Cloak = below(4) == 0 ? -1 - below(5) : 0;
    pl.Score = below(2000000);
    Record r = u.ReadRecord(p);
    EncodePlayer(pl, r);
    u.WriteRecord(p, r);
    AppendAlias({"Real", std::to_string(p), "Player", "Number" + std::to_string(p)});
  }
  for (int t = 1; t <= 10; ++t) {
    TeamRecord team;
    team.Name = "Team " + std::to_string(t);
    team.NameLength = static_cast<double>(team.Name.size());
    // Collects, in record order, up to four players whose stored team is t.
    for (int p = 2, slot = 0; p <= c.LastPlayerRec && slot < 4; ++p)
      if (GetNumber(u.ReadRecord(p), player_field::kTeam) == t) team.Members[static_cast<size_t>(slot++)] = p;
    team.Password = "abcd";
    Record r = u.ReadRecord(sector(t));
    EncodeTeam(team, r);
    u.WriteRecord(sector(t), r);
  }
  for (int s = 1; s <= sectors; ++s) {
    Record r = u.ReadRecord(sector(s));
    int kind = below(10);
    if (kind < 3) {
      SetNumber(r, sector_field::kFighters, 1 + below(5000));
      // The fighters belong to -1, to -2 or to a random player record, each with equal chance.
      const double owners[] = {-1, -2, static_cast<double>(2 + below(c.LastPlayerRec - 1))};
      SetNumber(r, sector_field::kFighterOwner, owners[below(3)]);
    }
    if (s > 7 && below(8) == 0) SetNumber(r, sector_field::kMines, 1 + below(5));
    if (s <= 20) SetNumber(r, sector_field::kXannorGroup, 8 + below(sectors - 7));
    u.WriteRecord(sector(s), r);
  }
  for (int p = 1; p <= c.Ports(); ++p) {
    PortRecord port;
    port.Name = "Port " + std::to_string(p);
    port.NameLength = static_cast<double>(port.Name.size());
    port.Class = 1 + below(3);
    for (int k = 0; k < 3; ++k) {
      port.Production[k] = 100 + below(150000);
      port.Units[k] = below(1000000);
    }
    // One port in four has a treasury, and only those ports get an owner.
    port.Treasury = below(4) == 0 ? below(500000) : 0;
    port.Sector = 1 + below(sectors);
    port.Owner = port.Treasury > 0 ? 2 + below(c.LastPlayerRec - 1) : 0;
    Record r = u.ReadRecord(c.PortRecord(p));
    EncodePort(port, r);
    u.WriteRecord(c.PortRecord(p), r);
  }
  // The loop stops before the last planet record, so that record stays blank. Record 1 is always
  // The Wanderer; each later record is skipped one time in four.
  for (int n = 1; n < c.Planets(); ++n) {
    if (n > 1 && below(4) == 0) continue;
    PlanetRecord planet;
    planet.Name = n == 1 ? "The Wanderer" : "Planet " + std::to_string(n);
    planet.NameLength = static_cast<double>(planet.Name.size());
    planet.UpdateDay = 60 + below(14);
    for (int k = 0; k < 3; ++k) planet.Production[k] = 1 + below(20000);
    planet.Owner = n > 1 && below(2) ? 2 + below(c.LastPlayerRec - 1) : 0;
    planet.GroundForces = below(500);
    planet.Bank = below(100000);
    planet.Fighters = below(3000);
    Record r = u.ReadRecord(c.PlanetRecord(n));
    EncodePlanet(planet, r);
    u.WriteRecord(c.PlanetRecord(n), r);
    // Placed in a sector from 8 up. A later planet may land in the same sector and replace the
    // earlier link.
    int s = 8 + below(sectors - 7);
    u.SetNumber(sector(s), sector_field::kPlanet, n);
  }
  u.Commit(kDataFileName);

  RadioFile radio;
  radio.Open();
  for (int i = 0; i < size.radio_messages; ++i)
    radio.Append({static_cast<double>(below(3)), static_cast<double>(2 + below(c.LastPlayerRec - 1)),
                  static_cast<double>(2 + below(c.LastPlayerRec - 1)), "A message of a realistic length, " + std::to_string(i)});
  std::vector<std::string> news;
  // The news lines name Player Number 0 to 49 in turn.
  for (int i = 0; i < size.news_lines; ++i) news.push_back("-=*=- 03-14-2026 Player Number" + std::to_string(i % 50) + " Logged on -=*=-");
  WriteLines(kNewsFileName, news);
}

}  // namespace kt::testing
