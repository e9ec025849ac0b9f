/*
 * Finds faults in a game's stored data, each reported as a place and a line of text, without
 * writing anything. ConsistencyFaults checks records that name one another: port owners against
 * players' port counts, team slots against players' teams, and sector fighters and planets against
 * their owners and records. RecordValueFaults judges single values through FieldValueFault and
 * catches duplicates. WarpFaults checks warp destinations, their ways back and whether every
 * sector can reach sector 1. SideFileFaults compares the alias file with the player records and
 * checks how the text and radio files end.
 */
#include "sysop/universe_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "gamedata/alias_file.h"
#include "gamedata/fields.h"
#include "gamedata/file_names.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "sysop/game_snapshot.h"
#include "sysop/player_fields.h"

namespace kt {

namespace {

std::string Num(double v) { return ValueText(v); }
std::string Str(int v) { return std::to_string(v); }

// A fractional owner within the player span passes here, so callers pair this with IsWhole
// wherever a record number must follow.
bool IsPlayer(const ConfigRecord& c, double owner) { return owner >= 2 && owner <= c.LastPlayerRecord(); }
bool IsWhole(double v) { return std::isfinite(v) && v == std::floor(v); }

std::string PlayerPlace(int r) { return "player " + Str(r); }
std::string SectorPlace(int s) { return "sector " + Str(s); }
std::string PortPlace(int p) { return "port " + Str(p); }
std::string PlanetPlace(int p) { return "planet " + Str(p); }
std::string TeamPlace(int t) { return "team " + Str(t); }

// A stored count no play produces: negative, fractional where whole, or absurd.
void CheckValue(std::vector<Fault>& faults, const std::string& place, const std::string& field, FieldRange range,
                double value, const ConfigRecord& config) {
  // Uses the rules for stored values (typed false). A player's turns of -3 gives "turns -3 is
  // below 0 (0 to 1000000000000)".
  if (std::optional<std::string> why = FieldValueFault(range, value, config))
    faults.push_back({place, field + " " + Num(value) + " " + *why});
}

}  // namespace

std::vector<Fault> ConsistencyFaults(const RecordSource& data, const ConfigRecord& config,
                                     const std::vector<int>* player_sectors) {
  std::vector<Fault> faults;
  auto player = [&](int r) { return DecodePlayer(data.ReadRecord(r)); };
  auto is_player = [&](double owner) { return IsPlayer(config, owner); };

  // Counts only ports whose owner is a whole player record number. Ports owned by free or dead
  // records are reported and still counted, so the count check below compares against what the
  // ports say.
  std::map<int, int> ports_by_owner;
  for (int port = 1; port <= config.Ports(); ++port) {
    PortRecord p = DecodePort(data.ReadRecord(config.PortRecord(port)));
    if (p.Owner == 0) continue;
    if (!is_player(p.Owner) || !IsWhole(p.Owner)) {
      faults.push_back({PortPlace(port), "has owner " + Num(p.Owner) + ", which names no player record"});
      continue;
    }
    const int owner = static_cast<int>(p.Owner);
    PlayerRecord o = player(owner);
    if (o.IsFree()) faults.push_back({PortPlace(port), "is owned by free player record " + Str(owner)});
    else if (o.IsDead()) faults.push_back({PortPlace(port), "is owned by dead player " + Str(owner)});
    ++ports_by_owner[owner];
  }

  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    PlayerRecord p = player(r);
    const std::string who = PlayerPlace(r);
    // operator[] yields 0 for a record that owns no port. Free records are compared too, so a free
    // record that still counts ports is reported.
    if (p.PortsOwned != ports_by_owner[r])
      faults.push_back({who, "counts " + Num(p.PortsOwned) + " ports but owns " + Str(ports_by_owner[r])});
    if (p.IsDead() && p.Sector != 0) faults.push_back({who, "is dead in sector " + Num(p.Sector)});
    // The sector list is optional and may be shorter than the record range; without an entry, this
    // check is skipped.
    if ((p.IsDead() || p.IsFree()) && player_sectors && static_cast<size_t>(r) < player_sectors->size() &&
        (*player_sectors)[static_cast<size_t>(r)] != 0)
      faults.push_back({who, "is dead or free but his sector entry is " +
                                 Str((*player_sectors)[static_cast<size_t>(r)])});
    if (p.Team != 0) {
      // A team's data lives in the sector record of the same number, so a team beyond the sector
      // count has no record to read. An unusable team ends this player's checks before that read.
      if (p.Team < 1 || p.Team > team_field::kTeamCount || !IsWhole(p.Team) || p.Team > config.Sectors()) {
        faults.push_back({who, "has team " + Num(p.Team) + ", which names no team"});
        continue;
      }
      TeamRecord t = DecodeTeam(data.ReadRecord(config.SectorRecord(static_cast<int>(p.Team))));
      bool listed = false;
      // Listed if any slot holds this record number.
      for (double m : t.Members) listed = listed || m == r;
      if (!listed) faults.push_back({who, "has team " + Num(p.Team) + " but no slot there"});
    }
  }

  // Teams exist only up to the smaller of the team count and the sector count, because their
  // records are sector records.
  const int teams = std::min(team_field::kTeamCount, config.Sectors());
  for (int t = 1; t <= teams; ++t) {
    TeamRecord team = DecodeTeam(data.ReadRecord(config.SectorRecord(t)));
    for (int slot = 1; slot <= team_field::kMemberSlots; ++slot) {
      const double m = team.Members[static_cast<size_t>(slot) - 1];
      if (m == 0) continue;
      const std::string text = "slot " + Str(slot) + " holds " + Num(m);
      if (!is_player(m) || !IsWhole(m)) {
        faults.push_back({TeamPlace(t), text + ", which names no player record"});
        continue;
      }
      PlayerRecord p = player(static_cast<int>(m));
      // This is the converse of the player-side check: there each member needs a slot in his team,
      // and here each slot's player must name this team.
      if (p.IsDead() || p.IsFree()) faults.push_back({TeamPlace(t), text + ", which names a dead or free player"});
      else if (p.Team != t) faults.push_back({TeamPlace(t), text + " but that player's team is " + Num(p.Team)});
    }
  }

  std::map<int, int> sector_of_planet;
  for (int s = 1; s <= config.Sectors(); ++s) {
    SectorRecord sec = DecodeSector(data.ReadRecord(config.SectorRecord(s)));
    const std::string where = SectorPlace(s);
    if (sec.Fighters < 0) faults.push_back({where, "holds " + Num(sec.Fighters) + " fighters"});
    if (sec.Mines < 0) faults.push_back({where, "holds " + Num(sec.Mines) + " mines"});
    // Negative fighters are reported just above. Here only a positive force of a dead or free
    // player is a fault; non-player owners are judged in RecordValueFaults.
    if (is_player(sec.FighterOwner) && sec.Fighters > 0) {
      PlayerRecord p = player(static_cast<int>(sec.FighterOwner));
      if (p.IsDead() || p.IsFree())
        faults.push_back({where, "holds " + Num(sec.Fighters) + " fighters of " + (p.IsFree() ? "free" : "dead") +
                                     " player " + Num(sec.FighterOwner)});
    }
    const double planet = sec.Planet;
    if (planet == 0) continue;
    const int n = config.PlanetNumber(planet);
    // A planet value that PlanetNumber does not give back unchanged, whether fractional, out of
    // range or mapped to 0, has no record.
    if (n == 0 || n != planet) {
      faults.push_back({where, "names planet " + Num(planet) + ", which has no record"});
      continue;
    }
    if (DecodePlanet(data.ReadRecord(config.PlanetRecord(n))).IsFree())
      faults.push_back({where, "names free planet " + Str(n)});
    // The first sector to name a planet keeps it, and each later one is reported against it, as in
    // "planet 7 is in sectors 3 and 9".
    if (auto [at, fresh] = sector_of_planet.emplace(n, s); !fresh)
      faults.push_back({PlanetPlace(n), "is in sectors " + Str(at->second) + " and " + Str(s)});
  }
  return faults;
}

std::vector<Fault> RecordValueFaults(const RecordSource& data, const ConfigRecord& config) {
  std::vector<Fault> faults;
  const ConfigRecord& c = config;
  // The settings are reported as record 1; an HQ of 0 passes.
  if (c.XannorHQ < 0 || c.XannorHQ > c.Sectors() || !IsWhole(c.XannorHQ))
    faults.push_back({"record 1", "XannorHQ " + Num(c.XannorHQ) + " names no sector"});

  std::map<std::string, int> alias_owner;
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) {
    const Record rec = data.ReadRecord(r);
    const PlayerRecord p = DecodePlayer(rec);
    const std::string who = PlayerPlace(r);
    // Name length is judged for every record, free ones included, since a length of 0 is what
    // marks a record free.
    CheckValue(faults, who, "name length", FieldRange::kNameLength, p.NameLength, c);
    if (p.IsFree()) continue;  // a free record keeps whatever its last player left
    for (const PlayerField& f : PlayerFields()) {
      // Skipped here because it was already judged above for every record.
      if (f.Range == FieldRange::kNameLength) continue;
      CheckValue(faults, who, f.Name, f.Range, GetNumber(rec, f.Offset), c);
    }
    if (!p.IsDead() && p.Sector == 0) faults.push_back({who, "is alive in sector 0"});
    // Aliases are compared exactly as stored, so two that differ only in letter case are not
    // duplicates. Dead players keep their alias and take part.
    if (auto [at, fresh] = alias_owner.emplace(p.Alias, r); !fresh)
      faults.push_back({who, "has the alias \"" + p.Alias + "\" of player " + Str(at->second)});
  }

  std::map<int, int> sector_of_port;
  for (int s = 1; s <= c.Sectors(); ++s) {
    const SectorRecord sec = DecodeSector(data.ReadRecord(c.SectorRecord(s)));
    const std::string where = SectorPlace(s);
    // Only non-finite and absurdly large forces are judged here; negative ones are reported by
    // ConsistencyFaults.
    if (!std::isfinite(sec.Fighters) || sec.Fighters > kAbsurdCount)
      faults.push_back({where, "holds " + Num(sec.Fighters) + " fighters"});
    if (!std::isfinite(sec.Mines) || sec.Mines > kAbsurdCount)
      faults.push_back({where, "holds " + Num(sec.Mines) + " mines"});
    const double owner = sec.FighterOwner;
    // An owner of 0, -1 or -2 passes, as does a whole player record number.
    if (!(owner == 0 || owner == -1 || owner == -2 || (IsPlayer(c, owner) && IsWhole(owner))))
      faults.push_back({where, "has fighter owner " + Num(owner) + ", which names nobody"});
    if (sec.Port != 0) {
      const int port = c.PortNumber(sec.Port);
      // There are three outcomes: no record, a port already named by an earlier sector, or a first
      // naming whose port record must give this sector back. A duplicate skips the back check.
      if (port == 0 || port != sec.Port) {
        faults.push_back({where, "names port " + Num(sec.Port) + ", which has no record"});
      } else if (auto [at, fresh] = sector_of_port.emplace(port, s); !fresh) {
        faults.push_back({PortPlace(port), "is in sectors " + Str(at->second) + " and " + Str(s)});
      } else {
        const double at_sector = DecodePort(data.ReadRecord(c.PortRecord(port))).Sector;
        if (at_sector != s) faults.push_back({PortPlace(port), "is in sector " + Str(s) + " but gives sector " + Num(at_sector)});
      }
    }
    // Only the first 20 sector records carry a Xannor group position to judge. It may be 0, but no
    // more than the sector count.
    if (s <= 20 && (sec.XannorGroup < 0 || sec.XannorGroup > c.Sectors() || !IsWhole(sec.XannorGroup)))
      faults.push_back({"Xannor group " + Str(s), "stands in sector " + Num(sec.XannorGroup) + ", which is no sector"});
  }

  for (int port = 1; port <= c.Ports(); ++port) {
    const PortRecord p = DecodePort(data.ReadRecord(c.PortRecord(port)));
    const std::string where = PortPlace(port);
    if (p.Class != 1 && p.Class != 2 && p.Class != 3) faults.push_back({where, "has class " + Num(p.Class)});
    static const char* const kCommodity[] = {"ore", "organics", "equipment"};
    for (int k = 0; k < 3; ++k) {
      const size_t i = static_cast<size_t>(k);
      // Units may be negative here; only non-finite values or a magnitude beyond kAbsurdCount are
      // faults.
      if (!std::isfinite(p.Units[i]) || std::fabs(p.Units[i]) > kAbsurdCount)
        faults.push_back({where, std::string(kCommodity[k]) + " units " + Num(p.Units[i]) + " is absurd"});
      CheckValue(faults, where, std::string(kCommodity[k]) + " production", FieldRange::kCount, p.Production[i], c);
    }
    CheckValue(faults, where, "treasury", FieldRange::kAmount, p.Treasury, c);
    if (p.Sector < 1 || p.Sector > c.Sectors() || !IsWhole(p.Sector))
      faults.push_back({where, "gives sector " + Num(p.Sector) + ", which is no sector"});
    // Relies on the sector pass above having filled sector_of_port, so that pass must run first.
    if (!sector_of_port.count(port)) faults.push_back({where, "is named by no sector"});
  }

  for (int n = 1; n <= c.Planets(); ++n) {
    const PlanetRecord p = DecodePlanet(data.ReadRecord(c.PlanetRecord(n)));
    const std::string where = PlanetPlace(n);
    // As for players, name length is judged before the free test, and the rest is judged only for
    // planets in use.
    CheckValue(faults, where, "name length", FieldRange::kNameLength, p.NameLength, c);
    if (p.IsFree()) continue;
    // The owner record is read only once the owner is known to be a whole player record number, so
    // the cast picks the named record.
    if (!(p.Owner == 0 || (IsPlayer(c, p.Owner) && IsWhole(p.Owner))))
      faults.push_back({where, "has owner " + Num(p.Owner) + ", which names no player record"});
    else if (p.Owner != 0 && DecodePlayer(data.ReadRecord(static_cast<int>(p.Owner))).IsFree())
      faults.push_back({where, "is owned by free player record " + Num(p.Owner)});
    static const char* const kStore[] = {"ore", "organics", "equipment"};
    for (int k = 0; k < 3; ++k) {
      CheckValue(faults, where, std::string(kStore[k]) + " production", FieldRange::kCount, p.Production[static_cast<size_t>(k)], c);
      CheckValue(faults, where, std::string(kStore[k]) + " stock", FieldRange::kCount, p.Stock[static_cast<size_t>(k)], c);
    }
    CheckValue(faults, where, "missiles", FieldRange::kCount, p.Missiles, c);
    CheckValue(faults, where, "ground forces", FieldRange::kCount, p.GroundForces, c);
    CheckValue(faults, where, "bank", FieldRange::kAmount, p.Bank, c);
    CheckValue(faults, where, "mines", FieldRange::kCount, p.Mines, c);
    CheckValue(faults, where, "fighters", FieldRange::kCount, p.Fighters, c);
  }

  const int teams = std::min(team_field::kTeamCount, c.Sectors());
  for (int t = 1; t <= teams; ++t) {
    const TeamRecord team = DecodeTeam(data.ReadRecord(c.SectorRecord(t)));
    if (team.IsFree()) continue;
    if (!(team.Captain == 0 || (IsPlayer(c, team.Captain) && IsWhole(team.Captain))))
      faults.push_back({TeamPlace(t), "has captain " + Num(team.Captain) + ", which names no player record"});
    // A team's name length may run from 0 up to kTextFieldSize itself.
    if (team.NameLength < 0 || team.NameLength > kTextFieldSize || !IsWhole(team.NameLength))
      faults.push_back({TeamPlace(t), "has name length " + Num(team.NameLength)});
  }
  return faults;
}

std::vector<std::array<int, 7>> ReadWarps(const RecordSource& data, const ConfigRecord& config) {
  // A negative sector count is treated as none, leaving only the unused row 0.
  const int sectors = std::max(config.Sectors(), 0);
  // Rows and slots are indexed from 1 to match sector and slot numbers; row 0 and slot 0 stay zero
  // and unused.
  std::vector<std::array<int, 7>> warps(static_cast<size_t>(sectors) + 1);
  for (int s = 1; s <= sectors; ++s) {
    SectorRecord sector = DecodeSector(data.ReadRecord(config.SectorRecord(s)));
    for (int k = 1; k <= 6; ++k) {
      const double w = sector.Warps[static_cast<size_t>(k) - 1];
      // A destination outside the universe leads nowhere.
      warps[static_cast<size_t>(s)][static_cast<size_t>(k)] = (IsWhole(w) && w >= 0 && w <= sectors) ? static_cast<int>(w) : 0;
    }
  }
  return warps;
}

std::vector<int> SectorsCutOffFromSectorOne(const std::vector<std::array<int, 7>>& warps) {
  // Sector 1 is reached from s when s is reached backwards from sector 1.
  std::vector<std::vector<int>> into(warps.size());
  for (size_t s = 1; s < warps.size(); ++s)
    for (size_t k = 1; k <= 6; ++k)
      if (warps[s][k] >= 1 && warps[s][k] < static_cast<int>(warps.size()))
        into[static_cast<size_t>(warps[s][k])].push_back(static_cast<int>(s));
  std::vector<char> reaches(warps.size(), 0);
  // With no sectors there is nothing to walk. Sector 1 is the start, so the result lists only
  // sectors from 2 on.
  if (warps.size() < 2) return {};
  std::vector<int> queue{1};
  reaches[1] = 1;
  for (size_t head = 0; head < queue.size(); ++head)
    for (int from : into[static_cast<size_t>(queue[head])])
      if (!reaches[static_cast<size_t>(from)]) reaches[static_cast<size_t>(from)] = 1, queue.push_back(from);
  std::vector<int> cut_off;
  for (size_t s = 2; s < warps.size(); ++s)
    if (!reaches[s]) cut_off.push_back(static_cast<int>(s));
  return cut_off;
}

std::vector<Fault> WarpFaults(const RecordSource& data, const ConfigRecord& config) {
  std::vector<Fault> faults;
  const int sectors = std::max(config.Sectors(), 0);
  for (int s = 1; s <= sectors; ++s) {
    SectorRecord sector = DecodeSector(data.ReadRecord(config.SectorRecord(s)));
    bool any = false;
    for (int k = 1; k <= 6; ++k) {
      const double t = sector.Warps[static_cast<size_t>(k) - 1];
      if (t == 0) continue;
      any = true;
      // An invalid destination is reported and not followed, so the way-back read below only reads
      // a real sector record.
      if (!IsWhole(t) || t < 1 || t > sectors) {
        faults.push_back({SectorPlace(s), "warp slot " + Str(k) + " leads to " + Num(t) + ", which is no sector"});
        continue;
      }
      if (k == 6) continue;  // long warps and the shortcuts to sector 1 may be one-way
      // A way back is sought only in the same slot number: if slot 2 of sector 3 leads to 8, slot
      // 2 of sector 8 must lead to 3.
      const double back = GetNumber(data.ReadRecord(config.SectorRecord(static_cast<int>(t))), sector_field::WarpSlot(k));
      if (back != s)
        faults.push_back({SectorPlace(s), "warp slot " + Str(k) + " leads to " + Num(t) + " but slot " + Str(k) +
                                              " of sector " + Num(t) + " leads to " + Num(back) + ", not back"});
    }
    if (!any) faults.push_back({SectorPlace(s), "has no warp"});
  }
  // Reachability uses ReadWarps, where invalid destinations already lead nowhere, so each cut-off
  // sector is reported once whatever its bad slots.
  for (int s : SectorsCutOffFromSectorOne(ReadWarps(data, config)))
    faults.push_back({SectorPlace(s), "has no way to sector 1"});
  return faults;
}

namespace {

// A text file whose last line has no line end.
void CheckLastLineEnd(std::vector<Fault>& faults, const std::string& name) {
  // A missing or unreadable file, an empty one, or one ending in a line feed gives no fault.
  std::optional<std::string> found = FindFileIgnoringCase(name);
  if (!found) return;
  std::optional<std::string> bytes = ReadFileBytes(*found);
  if (!bytes || bytes->empty() || bytes->back() == '\n') return;
  faults.push_back({name, "has no line end after its last line"});
}

}  // namespace

std::vector<Fault> SideFileFaults(const RecordSource& data, const ConfigRecord& config) {
  std::vector<Fault> faults;
  // Dead players count as living here; only free records are left out, so a dead player's alias
  // line is not reported.
  std::set<std::string> living;
  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    PlayerRecord p = DecodePlayer(data.ReadRecord(r));
    if (!p.IsFree()) living.insert(p.Alias);
  }
  std::set<std::string> listed;
  std::map<std::string, std::pair<std::string, size_t>> alias_real;  // alias: the first real name and its line
  if (std::optional<std::string> path = FindFileIgnoringCase(kAliasFileName)) {
    // An unreadable alias file is taken as empty, so every player is then reported as having no
    // line.
    const std::vector<std::string> lines = ReadTextLines(*path).value_or(std::vector<std::string>{});
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string place = std::string(kAliasFileName) + " line " + std::to_string(i + 1);
      if (lines[i] == kDummyAliasLine) continue;
      std::optional<AliasEntry> e = ParseAliasLine(lines[i]);
      if (!e) {
        faults.push_back({place, "is not four fields: \"" + lines[i] + "\""});
        continue;
      }
      listed.insert(e->Alias());
      const std::string real = e->RealFirst + " " + e->RealLast;
      // The first line for an alias sets its real name. A later line with another real name is
      // reported against it, while a repeat with the same name passes.
      if (auto [at, fresh] = alias_real.emplace(e->Alias(), std::make_pair(real, i + 1)); !fresh && at->second.first != real)
        faults.push_back({place, "gives \"" + e->Alias() + "\" to \"" + real + "\", whose alias it is for \"" +
                                     at->second.first + "\" on line " + std::to_string(at->second.second)});
      if (!living.count(e->Alias())) faults.push_back({place, "names \"" + e->Alias() + "\", who has no player record"});
    }
  }
  // With no alias file at all, every player record in use is reported here.
  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    PlayerRecord p = DecodePlayer(data.ReadRecord(r));
    if (!p.IsFree() && !listed.count(p.Alias))
      faults.push_back({PlayerPlace(r), "\"" + p.Alias + "\" has no line in " + kAliasFileName});
  }
  for (const char* name : {kAliasFileName, kNewsFileName, "lockout.dat"}) CheckLastLineEnd(faults, name);
  if (std::optional<std::string> path = FindFileIgnoringCase(kRadioFileName)) {
    std::optional<std::string> bytes = ReadFileBytes(*path);
    // A file of whole messages has a size divisible by kRadioRecordSize. Three messages plus 10
    // bytes are reported as 10 bytes after the last whole message.
    if (bytes && bytes->size() % kRadioRecordSize != 0)
      faults.push_back({kRadioFileName, "ends inside a message: " + std::to_string(bytes->size()) + " bytes, " +
                                            std::to_string(bytes->size() % kRadioRecordSize) + " after the last whole message"});
  }
  return faults;
}

}  // namespace kt
