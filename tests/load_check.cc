/*
 * Checks a game data file after a load run. TallyUniverse sums what living ships, sectors and
 * planets hold, and keeps the planet and port records and each sector's port. WholeFileFaults
 * walks players, sectors, teams, ports and planets for values out of range or references that
 * disagree, then adds UniverseInconsistencies. ConservationFaults compares a tally taken before
 * play with one taken after, against a CallerLedger, and reports any item that grew beyond what
 * purchases, new ships, new planets, growth and port sales allow. Every fault is a readable
 * string; an empty list means none was found.
 */
#include "tests/load_check.h"

#include <cmath>
#include <set>

#include "gamedata/data_file_check.h"
#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "tests/universe_consistency.h"

namespace kt::testing {

namespace {

// std::to_string prints six decimals; trailing zeros and then a bare point are stripped, so
// 12.500000 gives "12.5" and 100.000000 gives "100".
std::string Num(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Bytes below 32 and 127 fail; bytes above 127 pass because of the unsigned cast, and empty text
// passes.
bool PlainText(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

// One fault per field of `values` below 0.
void NoNegatives(std::vector<std::string>& faults, const std::string& who,
                 std::initializer_list<std::pair<const char*, double>> values) {
  // Written as !(value >= 0) so that NaN is reported too, which value < 0 would miss.
  for (const auto& [name, value] : values)
    if (!(value >= 0)) faults.push_back(who + " has " + Num(value) + " " + name);
}

}  // namespace

// Players run from record 2 through LastPlayerRecord, skipping free and dead ones; the whole
// planet and port records are kept for the growth and sales bounds in ConservationFaults.
UniverseTally TallyUniverse(const DataFile& data, const ConfigRecord& config) {
  UniverseTally t;
  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    PlayerRecord p = DecodePlayer(data.ReadRecord(r));
    if (p.IsFree() || p.IsDead()) continue;
    t.holds += p.Holds;
    t.robots += p.SensorRobots;
    t.shields += p.Shields;
    t.fighters += p.Fighters;
    t.mines += p.Mines;
    t.missiles += p.Missiles;
    t.ground_forces += p.GroundForces;
    t.goods += p.Cargo[0] + p.Cargo[1] + p.Cargo[2];
  }
  for (int s = 1; s <= config.Sectors(); ++s) {
    SectorRecord sec = DecodeSector(data.ReadRecord(config.SectorRecord(s)));
    if (sec.Port != 0) t.port_in_sector[s] = static_cast<int>(sec.Port);
    // Negative sector counts are clamped to 0 so they cannot lower the total and hide a surplus
    // elsewhere.
    t.fighters += std::max(0.0, sec.Fighters);
    t.mines += std::max(0.0, sec.Mines);
  }
  for (int n = 1; n <= config.Planets(); ++n) {
    const PlanetRecord p = DecodePlanet(data.ReadRecord(config.PlanetRecord(n)));
    if (p.IsFree()) continue;
    ++t.planets_taken;
    t.planets[n] = p;
    t.fighters += p.Fighters;
    t.mines += p.Mines;
    t.missiles += p.Missiles;
    t.ground_forces += p.GroundForces;
    t.goods += p.Stock[0] + p.Stock[1] + p.Stock[2];
  }
  // Every port is kept, taken or not, so that stock changes can be compared port by port.
  for (int n = 1; n <= config.Ports(); ++n) t.ports[n] = DecodePort(data.ReadRecord(config.PortRecord(n)));
  return t;
}

std::vector<std::string> WholeFileFaults(const DataFile& data, const ConfigRecord& config) {
  std::vector<std::string> faults;
  // When CheckDataFile reports damage, that single fault is returned and no record is decoded.
  if (std::optional<std::string> damage = CheckDataFile(data)) return {*damage};
  const int sectors = config.Sectors();
  // Accepts whole numbers from 0 through the sector count; 0 passes.
  auto sector_ok = [&](double s) { return s >= 0 && s <= sectors && s == std::floor(s); };

  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    PlayerRecord p = DecodePlayer(data.ReadRecord(r));
    const std::string who = "player " + std::to_string(r);
    // The name length is checked before the free test, so free records must keep it in range too.
    if (p.NameLength < 0 || p.NameLength > 40) faults.push_back(who + " has a name length of " + Num(p.NameLength));
    if (p.IsFree()) continue;
    if (!PlainText(p.Alias)) faults.push_back(who + " has control bytes in his name");
    if (!sector_ok(p.Sector) || !sector_ok(p.PreviousSector))
      faults.push_back(who + " is in sector " + Num(p.Sector) + " from " + Num(p.PreviousSector));
    NoNegatives(faults, who,
                {{"turns", p.TurnsLeft}, {"shields", p.Shields}, {"fighters", p.Fighters}, {"holds", p.Holds},
                 {"ore", p.Cargo[0]}, {"organics", p.Cargo[1]}, {"equipment", p.Cargo[2]}, {"credits", p.Credits},
                 {"sensor robots", p.SensorRobots}, {"missiles", p.Missiles}, {"ground forces", p.GroundForces},
                 {"mines", p.Mines}, {"ports", p.PortsOwned}, {"lottery plays", p.LotteryPlays}});
    // Dead players are still checked for negatives above, but not for cargo against holds or the
    // holds cap.
    if (p.IsDead()) continue;
    if (p.Cargo[0] + p.Cargo[1] + p.Cargo[2] > p.Holds)
      faults.push_back(who + " carries " + Num(p.Cargo[0] + p.Cargo[1] + p.Cargo[2]) + " in " + Num(p.Holds) +
                       " holds");
    // A MaxHolds of 0 or below turns the cap off.
    if (config.MaxHolds > 0 && p.Holds > config.MaxHolds)
      faults.push_back(who + " has " + Num(p.Holds) + " holds, above the maximum " + Num(config.MaxHolds));
  }

  std::map<int, int> sector_of_port;
  for (int s = 1; s <= sectors; ++s) {
    SectorRecord sec = DecodeSector(data.ReadRecord(config.SectorRecord(s)));
    const std::string where = "sector " + std::to_string(s);
    for (double w : sec.Warps)
      if (!sector_ok(w)) faults.push_back(where + " warps to " + Num(w));
    if (sec.Port != 0) {
      const int port = config.PortNumber(sec.Port);
      // The port stands only if PortNumber gives a nonzero number equal to the stored value
      // exactly.
      if (port == 0 || port != sec.Port) faults.push_back(where + " names port " + Num(sec.Port));
      else if (auto [at, fresh] = sector_of_port.emplace(port, s); !fresh)
        faults.push_back("port " + std::to_string(port) + " is in sectors " + std::to_string(at->second) + " and " +
                         std::to_string(s));
    }
  }
  for (int t = 1; t <= std::min(team_field::kTeamCount, sectors); ++t) {
    // Teams are decoded from the same record numbers as sectors 1 onward, at most kTeamCount of
    // them and never more than there are sectors.
    TeamRecord team = DecodeTeam(data.ReadRecord(config.SectorRecord(t)));
    if (team.IsFree()) continue;
    const std::string which = "team " + std::to_string(t);
    if (!PlainText(team.Name)) faults.push_back(which + " has control bytes in its name");
    std::set<double> members;
    // Zero slots are empty and skipped; each repeat of a nonzero member adds one fault.
    for (double m : team.Members)
      if (m != 0 && !members.insert(m).second) faults.push_back(which + " holds player " + Num(m) + " twice");
  }

  std::map<int, int> ports_of;  // player -> ports naming him their owner
  for (int n = 1; n <= config.Ports(); ++n) {
    PortRecord p = DecodePort(data.ReadRecord(config.PortRecord(n)));
    const std::string which = "port " + std::to_string(n);
    if (p.NameLength < 0 || p.NameLength > 41 || !PlainText(p.Name)) faults.push_back(which + " has a broken name");
    // Port 1 is exempt from the class range.
    if (n > 1 && (p.Class < 1 || p.Class > 3)) faults.push_back(which + " has class " + Num(p.Class));
    if (!sector_ok(p.Sector)) faults.push_back(which + " names sector " + Num(p.Sector));
    NoNegatives(faults, which,
                {{"ore", p.Units[0]}, {"organics", p.Units[1]}, {"equipment", p.Units[2]}, {"treasury", p.Treasury}});
    // Uses the map built from the sectors above; a sector whose port reference failed does not
    // place that port.
    if (!sector_of_port.contains(n)) faults.push_back(which + " lies in no sector");
    // An owner must be a whole player record number from 2 through LastPlayerRecord; only valid
    // owners are counted.
    if (p.Owner != 0 && (p.Owner < 2 || p.Owner > config.LastPlayerRecord() || p.Owner != std::floor(p.Owner)))
      faults.push_back(which + " is owned by " + Num(p.Owner));
    else if (p.Owner != 0) ++ports_of[static_cast<int>(p.Owner)];
  }
  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    const double owned = DecodePlayer(data.ReadRecord(r)).PortsOwned;
    // operator[] yields 0 for a player no port names, so every record, free or dead included, must
    // count exactly the ports naming him; e.g. PortsOwned 2 with one naming port is a fault.
    if (owned != ports_of[r])
      faults.push_back("player " + std::to_string(r) + " counts " + Num(owned) + " ports and owns " +
                       std::to_string(ports_of[r]));
  }

  std::set<int> planets_in_sectors;
  for (int s = 1; s <= sectors; ++s) {
    const double planet = DecodeSector(data.ReadRecord(config.SectorRecord(s))).Planet;
    // The cast truncates, so a fractional planet reference in a sector would claim the planet
    // below it.
    if (planet != 0) planets_in_sectors.insert(static_cast<int>(planet));
  }
  for (int n = 1; n <= config.Planets(); ++n) {
    PlanetRecord p = DecodePlanet(data.ReadRecord(config.PlanetRecord(n)));
    if (p.IsFree()) continue;
    const std::string which = "planet " + std::to_string(n);
    if (p.NameLength < 0 || p.NameLength > 41 || !PlainText(p.Name)) faults.push_back(which + " has a broken name");
    NoNegatives(faults, which,
                {{"ore", p.Stock[0]}, {"organics", p.Stock[1]}, {"equipment", p.Stock[2]}, {"missiles", p.Missiles},
                 {"ground forces", p.GroundForces}, {"bank", p.Bank}, {"mines", p.Mines}, {"fighters", p.Fighters}});
    if (!planets_in_sectors.contains(n)) faults.push_back(which + " is taken but lies in no sector");
  }

  for (std::string& fault : UniverseInconsistencies(data, config)) faults.push_back(std::move(fault));
  return faults;
}

// Only upper bounds are checked; an item that shrank is never a fault.
std::vector<std::string> ConservationFaults(const UniverseTally& before, const UniverseTally& after,
                                            const CallerLedger& ledger, const ConfigRecord& config) {
  std::vector<std::string> faults;
  auto asked = [&](const char* item) {
    auto at = ledger.asked_at_earth.find(item);
    return at == ledger.asked_at_earth.end() ? 0.0 : static_cast<double>(at->second);
  };
  // Each call may have made a new ship, so every call adds one ship's starting stock to the bound.
  const double calls = static_cast<double>(ledger.calls);
  struct Bound {
    const char* name;
    double after, before, bought, per_new_ship;
  } bounds[] = {
      {"cargo holds", after.holds, before.holds, asked("holds"), config.StartHolds},
      {"sensor robots", after.robots, before.robots, asked("sensor robots"), 25},
      {"shields", after.shields, before.shields, asked("shield power"), 1000},
  };
  for (const Bound& b : bounds) {
    // E.g. 100 holds before, 20 asked at Earth, 3 calls and StartHolds 20 allow at most 180 holds
    // after.
    const double most = b.before + b.bought + calls * b.per_new_ship;
    if (b.after > most)
      faults.push_back("the living ships hold " + Num(b.after) + " " + b.name + ", more than the " + Num(b.before) +
                       " there were + " + Num(b.bought) + " asked at Earth + " + Num(calls) + " new ships");
  }

  // What planets and ports can have grown: each grows by its rate for the
  // time since its stamp, at most ten days at once (a stamp ahead of the
  // clock counts as ten days); a planet taken during the play grew only in it.
  auto days_since = [&](double day, double minute) {
    const double days = (ledger.end_day - day) + (ledger.end_minute - minute) / 1440;
    // E.g. a stamp at day 5 minute 720 and an end at day 6 minute 0 give 0.5 days; one minute is
    // added as slack.
    return days < 0 || days > 10 ? 10.0 : days + 1.0 / 1440;
  };
  double grown_fighters = 0, grown_mines = 0, grown_missiles = 0, grown_forces = 0, grown_goods = 0;
  for (const auto& [n, p] : after.planets) {
    auto was = before.planets.find(n);
    // A planet absent before was taken during the play, so it grows for the played days plus one
    // minute.
    const double days = was == before.planets.end() ? ledger.played_days + 1.0 / 1440
                                                    : days_since(was->second.UpdateDay, was->second.UpdateMinute);
    const double production = std::max(0.0, p.Production[0]) + std::max(0.0, p.Production[1]) +
                              std::max(0.0, p.Production[2]);
    // Per day, production 3000 yields 1000 fighters, 3 missiles, 1 mine and 3000 goods; over 2
    // days each doubles. Ground forces grow 1 % of the after value per day.
    grown_fighters += std::floor(production / 3) * days;
    grown_missiles += std::floor(production / 1000) * days;
    grown_mines += std::floor(production / 2500) * days;
    grown_goods += production * days;
    grown_forces += std::max(0.0, p.GroundForces) * 0.01 * days;
  }
  // Goods come aboard only from ports that sell them: no more than their
  // stock fell, plus what they produced meanwhile.
  double sold_by_ports = 0;
  for (const auto& [n, was] : before.ports) {
    auto now = after.ports.find(n);
    // A port missing from the after tally adds nothing to the goods it may have sold.
    if (now == after.ports.end()) continue;
    const double days = days_since(was.RefreshDay, was.RefreshMinute);
    // A good counts only if the port trades it before or after; e.g. 500 units, production 100
    // over 2 days and 300 left credit 400 sold, never below 0.
    for (size_t c = 0; c < 3; ++c)
      if (std::floor(was.TradeStatus[c]) > 0 || std::floor(now->second.TradeStatus[c]) > 0)
        sold_by_ports += std::max(0.0, was.Units[c] + std::max(was.Production[c], now->second.Production[c]) * days -
                                           now->second.Units[c]);
  }
  // What a planet bought in a sector starts with: 10 fighters, 1 ground
  // force and 10 of each good.
  const double new_planets = static_cast<double>(ledger.planets_named);
  // Indexed alongside held: 10 fighters, no mines, no missiles, 1 ground force per new planet.
  const double per_new_planet[] = {10, 0, 0, 1};
  const Bound held[] = {
      {"fighters", after.fighters, before.fighters, asked("fighters"), config.StartFighters},
      {"mines", after.mines, before.mines, asked("mines"), 0},
      {"missiles", after.missiles, before.missiles, asked("Missiles"), 1},
      {"ground forces", after.ground_forces, before.ground_forces, asked("ground force units"), 0},
  };
  // Same order as held, so grown[k] belongs to held[k].
  const double grown[] = {grown_fighters, grown_mines, grown_missiles, grown_forces};
  for (size_t k = 0; k < std::size(held); ++k) {
    const Bound& b = held[k];
    const double made = new_planets * per_new_planet[k];
    const double most = b.before + b.bought + calls * b.per_new_ship + made + grown[k];
    // A hair of slack for the single precision in which records keep numbers.
    if (b.after > most + 1e-6 * std::max(1.0, most))
      faults.push_back("ships, sectors and planets hold " + Num(b.after) + " " + b.name + ", more than the " +
                       Num(b.before) + " there were + " + Num(b.bought) + " asked at Earth + " + Num(calls) +
                       " new ships + " + Num(made) + " on new planets + " + Num(grown[k]) + " grown");
  }
  // 30 is 10 of each of the three goods on every new planet.
  const double new_planet_goods = new_planets * 30;
  const double most_goods = before.goods + sold_by_ports + new_planet_goods + grown_goods;
  if (after.goods > most_goods + 1e-6 * std::max(1.0, most_goods))
    faults.push_back("ships and planets hold " + Num(after.goods) + " goods, more than the " + Num(before.goods) +
                     " there were + " + Num(sold_by_ports) + " the ports sold + " + Num(new_planet_goods) +
                     " on new planets + " + Num(grown_goods) + " grown");
  // Map equality, so any port added, removed or moved between sectors is one fault.
  if (after.port_in_sector != before.port_in_sector) faults.push_back("the ports are not where they were");
  return faults;
}

}  // namespace kt::testing
