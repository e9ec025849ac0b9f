/*
 * Carries out the daily maintenance steps, each working on the shared Maint context: m.data holds
 * ktdata.dat's records, m.side the newspaper, radio, alias and scoreboard files, m.clock the time,
 * and m.Rnd and m.RandomInt the random draws. Numbers are read and written one field at a time
 * through the image, except planets, which go through LoadPlanet and StorePlanet as whole decoded
 * records. CollectTaxes leaves its total in m.TaxTotal for the Mercenaries' hiring, so it has to
 * run before MercenaryTurn.
 */
#include "maint/maint_steps.h"

#include <cmath>

#include "game/planets/planet_growth.h"
#include "game/teams/radio.h"
#include "game/teams/scoreboard.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "maint/delete_player.h"

namespace kt {

namespace {

// Shown in the console banner and in the newspaper line the run writes.
constexpr const char* kRevision = "(Revision 08/08/91)";
// ASCII BEL, put around the lottery news so that a terminal rings.
constexpr char kBel = 7;
// Sectors 1 to this number are cleared of mines; a universe with fewer sectors is cleared only up
// to its last one.
constexpr int kUnionSectors = 7;
// Planet record number of The Wanderer; a sector's planet field holds this value while the
// Wanderer sits there.
constexpr int kWanderer = 1;

// Time of day, then the date: the stamp at the head of the run's newspaper line.
std::string Stamp(Maint& m) { return TimeText(m.clock.SecondsSinceMidnight()) + " " + DateText(m.clock.Today()); }

// ReadRecord gives an empty record for a number outside the file, so such a planet decodes as a
// blank one.
PlanetRecord LoadPlanet(Maint& m, int n) { return DecodePlanet(m.data.ReadRecord(m.PlanetRec(n))); }
// A number the run cannot store (a damaged planet grown past the largest
// value) keeps what the record holds and is reported: one damaged planet
// does not stop the universe's day.
void StorePlanet(Maint& m, int n, PlanetRecord p) {
  using namespace planet_field;
  // The record is read again so that every number the caller may have pushed out of range can fall
  // back to the value stored now, not to the caller's copy.
  const int rec = m.PlanetRec(n);
  Record r = m.data.ReadRecord(rec);
  const PlanetRecord old = DecodePlanet(r);
  const struct {
    double* now;
    double was;
    int offset;
  } numbers[] = {
      {&p.UpdateDay, old.UpdateDay, kUpdateDay},
      {&p.Production[0], old.Production[0], Production(0)},
      {&p.Production[1], old.Production[1], Production(1)},
      {&p.Production[2], old.Production[2], Production(2)},
      {&p.Stock[0], old.Stock[0], Stock(0)},
      {&p.Stock[1], old.Stock[1], Stock(1)},
      {&p.Stock[2], old.Stock[2], Stock(2)},
      {&p.Missiles, old.Missiles, kMissiles},
      {&p.Owner, old.Owner, kOwner},
      {&p.GroundForces, old.GroundForces, kGroundForces},
      {&p.NameLength, old.NameLength, kNameLength},
      {&p.UpdateMinute, old.UpdateMinute, kUpdateMinute},
      {&p.Bank, old.Bank, kBank},
      {&p.Mines, old.Mines, kMines},
      {&p.Fighters, old.Fighters, kFighters},
  };
  // Each number is checked on its own: a Production grown too large goes back to the stored
  // production while the other fields still take their new values. The name is not checked here.
  for (const auto& number : numbers) {
    if (MbfStorable(*number.now)) continue;
    m.data.ReportUnstorable(rec, number.offset, *number.now);
    *number.now = number.was;
  }
  // Encoded over the record as it was read, then written back whole.
  EncodePlanet(p, r);
  m.data.WriteRecord(rec, r);
}

// 0 means the sector has no planet; the steps below treat any value above 0 as a planet standing
// there.
double SectorPlanet(Maint& m, int s) { return m.data.Number(m.SectorRec(s), sector_field::kPlanet); }
void SetSectorPlanet(Maint& m, int s, double planet) {
  m.data.SetNumber(m.SectorRec(s), sector_field::kPlanet, planet);
}

// A planet made anew by the run: stocks, missiles, owner, forces and mines
// empty; the fighters stay as the record held them.
void FoundPlanet(PlanetRecord& p, const std::string& name, double production, double bank) {
  // The name length is kept in step with the name, because every step takes a length of 0 to mean
  // an unused planet record.
  p.Name = name;
  p.NameLength = static_cast<double>(name.size());
  p.UpdateDay = 10;
  // The same production for all three goods.
  p.Production = {production, production, production};
  p.Stock = {0, 0, 0};
  p.Missiles = 0;
  p.Owner = 0;
  p.GroundForces = 0;
  p.Bank = bank;
  p.Mines = 0;
}

}  // namespace

void PrintOpening(Maint& m) {
  m.Print("");
  m.Print("Korvex Trader Maintenance program");
  m.Print("Space trading and conquest among the stars");
  m.Print("");
  m.Print(std::string(7, ' ') + kRevision);
  m.Print("");
  m.Print("This should be run once per day.");
  m.News(Stamp(m) + ": Maintenance Program Ran " + kRevision);
}

void BuildVisibleSectors(Maint& m) {
  // Indexed by player number; slots 0 and 1 are never filled and stay 0, like the slot of any
  // cloaked player.
  m.VisibleSector.assign(static_cast<size_t>(m.LastPlayer()) + 1, 0);
  for (int p = 2; p <= m.LastPlayer(); ++p) {
    // A kCloak of -1 or less means the cloak is on, so that player's sector is not listed.
    if (m.data.Number(p, player_field::kCloak) > -1)
      m.VisibleSector[static_cast<size_t>(p)] = m.data.Number(p, player_field::kSector);
  }
}

void ClearUnionMines(Maint& m) {
  // std::min stops the loop at the universe's last sector when there are fewer than seven.
  for (int s = 1; s <= std::min(kUnionSectors, m.Sectors()); ++s) m.data.SetNumber(m.SectorRec(s), sector_field::kMines, 0);
}

void CompressMessageBase(Maint& m) {
  m.Print("");
  m.Print("Compressing Message Base's");
  m.side.Compress();
}

void CloaksAndDeletions(Maint& m, double cutoff) {
  UniverseImage& d = m.data;
  m.Print("");
  m.Print("Deleting inactive players and subtracting cloak charges.");
  // Who is deleted does not depend on another's deletion: the traces of
  // them all are removed together after the walk.
  std::vector<int> deleted;
  // Player records run from 2 to LastPlayer; a record with a name length of 0 is an empty slot.
  for (int p = 2; p <= m.LastPlayer(); ++p) {
    if (d.Number(p, player_field::kNameLength) == 0) continue;
    // The name only for a player the walk has something to say of.
    auto name_of = [&d, p] { return ShownName(d.Text(p, player_field::kNameLength)); };
    // A running cloak counts up by one each run toward 0. At -1 it reaches 0 in this run, and the
    // player is told.
    if (d.Number(p, player_field::kCloak) < 0) {
      d.SetNumber(p, player_field::kCloak, d.Number(p, player_field::kCloak) + 1);
      if (d.Number(p, player_field::kCloak) == 0) {
        m.Both("*** Cloaking Device Energy Expired for " + name_of() + "!");
        m.Radio(p, -2,
                "Your cloaking energy ran out at " + TimeText(m.clock.SecondsSinceMidnight()) + " on " +
                    DateText(m.clock.Today()) + "!");
        // A player whose cloak ran out in this run is not looked at for deletion until the next
        // run.
        continue;
      }
    }
    // Deleted only when killed (kKilledBy not 0) and not called since the cutoff. A last call on
    // the cutoff day itself still counts as stopped.
    if (d.Number(p, player_field::kKilledBy) != 0 && !(d.Number(p, player_field::kLastCallDay) > cutoff)) {
      // The name is read here, before DeletePlayers clears the record, so the alias file can still
      // drop it.
      const std::string name = name_of();
      const std::string text = "  - " + name + " deleted from game";
      m.News(text);
      m.Print("");
      m.Print(text);
      deleted.push_back(p);
      RemoveAlias(m, name);
    }
  }
  DeletePlayers(m, deleted);
}

void PortPlague(Maint& m) {
  int count = 0;
  for (int n = 1; n <= m.Ports(); ++n) {
    const int rec = m.PortRec(n);
    double production[3], sum = 0;
    // The three productions are kept in the array so that the cut values can be written back and
    // used for the units cap.
    for (int c = 0; c < 3; ++c) sum += production[c] = m.data.Number(rec, port_field::Production(c));
    // Only a port whose total production is above 300000 is struck; exactly 300000 is spared.
    if (!(sum > 300000)) continue;
    ++count;
    for (int c = 0; c < 3; ++c)
      if (production[c] > 100) production[c] = m.Rnd() * production[c] + 25;
    for (int c = 0; c < 3; ++c) {
      m.data.SetNumber(rec, port_field::Production(c), production[c]);
      // Units held are capped at ten times the new production of that good.
      if (m.data.Number(rec, port_field::Units(c)) > 10 * production[c])
        m.data.SetNumber(rec, port_field::Units(c), 10 * production[c]);
    }
  }
  if (count != 0) {
    m.Print("");
    m.Both("***" + NumberText(count) + " ports contracted the plague and lost productivity! ***");
  }
}

void PlanetProduction(Maint& m) {
  for (int n = 1; n <= m.Planets(); ++n) {
    PlanetRecord p = LoadPlanet(m, n);
    // A planet record with no name length is unused and does not grow.
    if (!(p.NameLength > 0)) continue;
    // The growth is given today's day and the minute of the day.
    GrowPlanet(p, m.Today(), m.clock.SecondsSinceMidnight() / 60);
    double sum = 0;
    for (double& production : p.Production) {
      // Each production is raised to at least 1 before the total is taken.
      if (production < 1) production = 1;
      sum += production;
    }
    const double crowding = m.Rnd() * sum;
    // Both sides are random, but a bigger total production gives the planet a bigger chance of
    // being struck.
    if (crowding > m.Rnd() * 1000000 + 10000) {
      double new_sum = 0;
      for (double& production : p.Production) new_sum += production = m.Rnd() * production;
      for (int c = 0; c < 3; ++c)
        if (p.Stock[c] > 10 * p.Production[c]) p.Stock[c] = 10 * p.Production[c];
      m.Print("");
      m.Both("*** A plague has struck planet " + p.Name + " as a result of overcrowding!");
      m.Both("*** Productivity reduced from" + NumberText(sum) + " units to" + NumberText(new_sum) + " units!");
    }
    // Written back even when no plague came, because GrowPlanet has changed the record.
    StorePlanet(m, n, p);
  }
}

void MoveWanderer(Maint& m) {
  m.Print("");
  m.Print("Moving The Wanderer (Planet #1)");
  bool found = false;
  // Only the first sector found holding the Wanderer is cleared.
  for (int s = 1; s <= m.Sectors() && !found; ++s) {
    if (SectorPlanet(m, s) == kWanderer) {
      SetSectorPlanet(m, s, 0);
      found = true;
    }
  }
  if (!found) {
    m.Both("The Wanderer is missing or has been destroyed!");
    PlanetRecord p = LoadPlanet(m, kWanderer);
    // Rebuilt in its own record with production 5000 and a bank of 250000.
    FoundPlanet(p, "The Wanderer", 5000, 250000);
    StorePlanet(m, kWanderer, p);
    m.Both("The Wanderer regenerated with P.H.O.E.N.I.X. device!");
  }
  m.Print("");
  // The target sector is drawn at random among sectors with no planet. With none free, the
  // Wanderer stands in no sector until a later run.
  std::optional<int> s = DrawUntil(
      m, m.Sectors(), [&](int s) { return !(SectorPlanet(m, s) > 0); },
      [&] { m.Print("Wanderer has sucessfully warped!"); });
  if (s) {
    SetSectorPlanet(m, *s, kWanderer);
  } else {
    m.Print("The Wanderer found no free sector and drifts in deep space.");
  }
  PlanetRecord p = LoadPlanet(m, kWanderer);
  p.Owner = 0;
  p.GroundForces = 0;
  // The bank is refilled only when it is empty.
  if (p.Bank == 0) p.Bank = 250000;
  StorePlanet(m, kWanderer, p);
}

void XannorPlanet(Maint& m) {
  m.Print("");
  m.Print("Checking for Planet Xannor, create it if missing.");
  // The last planet record always belongs to the Xannor.
  const int xannoron = m.Planets();
  // A headquarters sector outside 1 to Sectors() gives nullopt, and then no planet is made.
  std::optional<int> hq = InRange(m.config.XannorHQ, 1, m.Sectors());
  // A headquarters that names the Xannor planet before it was ever made
  // (moved before the first run) has none either.
  if (hq && (SectorPlanet(m, *hq) == 0 ||
             (SectorPlanet(m, *hq) == xannoron && LoadPlanet(m, xannoron).NameLength == 0))) {
    m.Print("");
    m.Both("The Xannor have made a Planet!");
    PlanetRecord p = LoadPlanet(m, xannoron);
    FoundPlanet(p, "Xannoron", 2500, 100000);
    StorePlanet(m, xannoron, p);
    m.Both("The Xannor home base now has a planet!");
    SetSectorPlanet(m, *hq, xannoron);
  }
  // Carried out on every run, even when no headquarters sector is set: new ground forces, owner
  // cleared, and an empty bank refilled.
  PlanetRecord p = LoadPlanet(m, xannoron);
  p.GroundForces += std::floor(m.Rnd() * 25);
  p.Owner = 0;
  if (p.Bank == 0) p.Bank = 500000;
  StorePlanet(m, xannoron, p);
}

void CollectTaxes(Maint& m) {
  m.Print("");
  m.Print("");
  double total = 0;
  for (int n = 1; n <= m.Ports(); ++n) {
    const int rec = m.PortRec(n);
    const double treasury = m.data.Number(rec, port_field::kTreasury);
    if (treasury == 0) continue;
    // The tax is a tenth, rounded down: a treasury of 1234 pays 123 and keeps 1111.
    const double tax = std::floor(treasury / 10);
    m.data.SetNumber(rec, port_field::kTreasury, treasury - tax);
    // A large treasury is stored to 24 bits: the tax is what it really lost.
    total += treasury - m.data.Number(rec, port_field::kTreasury);
  }
  if (total != 0) m.Both("  -  The goverment has collected" + NumberText(total) + " credits tax from the ports.");
  // Set even when 0, so the Mercenaries' hiring always sees this run's total.
  m.TaxTotal = total;
}

void SuperPlanetLottery(Maint& m) {
  m.Print("");
  m.Print("Running Super Planet Lottery");
  auto no_winner = [&] { m.Print("No one won a planet today."); };
  // About half the days end here with no draw at all.
  if (!(m.Rnd() >= 0.5)) return no_winner();
  const int winner = 1 + m.RandomInt(m.LastPlayer() - 1);
  if (m.data.Number(winner, player_field::kNameLength) == 0) return no_winner();
  const int planet = m.RandomInt(m.Planets());
  // The last planet record is the Xannor's, in use or not.
  if (planet == m.Planets() || LoadPlanet(m, planet).NameLength != 0) return no_winner();
  // The new planet also needs a sector with no planet; any one of these checks failing means
  // nobody wins.
  const int sector = m.RandomInt(m.Sectors());
  if (SectorPlanet(m, sector) > 0) return no_winner();

  const std::string alias = m.data.Text(winner, player_field::kNameLength);
  PlanetRecord p = LoadPlanet(m, planet);
  // Cut to the width of the record's text field.
  p.Name = (alias + "'s Planet").substr(0, kTextFieldSize);
  p.NameLength = static_cast<double>(p.Name.size());
  for (double& production : p.Production) production = m.Rnd() * m.Rnd() * 3000;
  p.Stock = {0, 0, 0};
  p.Missiles = 0;
  p.Owner = winner;
  p.GroundForces = std::floor(m.Rnd() * 100 + 1);
  p.Bank = m.Rnd() * 1000000;
  p.Mines = 0;
  StorePlanet(m, planet, p);
  SetSectorPlanet(m, sector, planet);
  m.Both("*** " + alias + " won a PLANET in the SUPER LOTTERY!!!!!" + kBel);
  m.Radio(winner, -2,
          std::string(1, kBel) + "You won a PLANET in the SUPER-LOTTERY! Look in sector" + NumberText(sector) + "!" +
              kBel);
}

void Bookkeeping(Maint& m) {
  // Record 1 holds the settings. The day stored here is what MaintenanceDue compares with today.
  m.data.SetNumber(1, config_field::kLastMaintenanceDay, m.Today());
  m.data.SetNumber(1, config_field::kFileStamp, m.Rnd() * 99999);
}

void UpdateScoreboard(Maint& m) {
  m.Print("");
  m.Print("Generating Updated Scoreboard...");
  std::vector<std::string> lines =
      ScoreboardLines(m.data, m.config, m.clock, {}, [&](int record) { m.Print(DamagedScoreNotice(record)); });
  for (const std::string& line : lines) m.Print(line);
  m.side.SetScoreboard(ScoreboardFileName(m.config.ScoreboardPath), std::move(lines));
}

}  // namespace kt
