// KTSYSOP sector, port, planet, team, stats and export.

#include <algorithm>

#include "game/teams/scoreboard.h"
#include "gamedata/fields.h"
#include "gamedata/print_using.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "sysop/commands.h"
#include "sysop/game_view.h"
#include "sysop/json_writer.h"
#include "sysop/player_fields.h"
#include "sysop/players_view.h"
#include "sysop/text_table.h"

namespace kt {

namespace {

// The order ore, organics, equipment matches index k of the Units, Production, TradeStatus and
// Stock arrays, so one index serves both as the table row label and as the JSON key.
constexpr const char* kCommodities[] = {"ore", "organics", "equipment"};

// A table of the three commodities: their names, then number columns.
TextTable CommodityTable(std::initializer_list<const char*> numbers) {
  // The first column holds the commodity name, left aligned; each heading given becomes a
  // right-aligned number column, and callers can still add columns after these, as PortCommand
  // does.
  TextTable table;
  table.Column("commodity", TextTable::Align::kLeft);
  for (const char* heading : numbers) table.Column(heading, TextTable::Align::kRight);
  return table;
}
// Sectors 1 to 20 each keep one Xannor group's location in their XannorGroup field, and sector 21
// keeps the last victor over the headquarters in that same field; SectorCommand and ExportCommand
// both read them this way.
constexpr int kXannorGroups = 20;
constexpr int kLastVictorSector = 21;

// The number argument of sector, port, planet and team, within 1..last.
std::optional<int> ItemArgument(SysopIo& io, const Args& args, const std::string& kind, int last) {
  // Anything but exactly one argument is refused, so "KTSYSOP sector" and "KTSYSOP sector 3 4"
  // both print the usage line.
  if (args.size() != 1) {
    BadUsage(io, kind + " takes one number: KTSYSOP " + kind + " N");
    return std::nullopt;
  }
  // The range test runs on the long long before the narrowing cast, so a huge argument is rejected
  // rather than wrapped. With 400 sectors, "0" and "401" both fail. BadUsage has already spoken
  // when nullopt comes back, so callers only return kSysopBadUsage.
  std::optional<long long> n = WholeArgument(args[0]);
  if (!n || *n < 1 || *n > last) {
    BadUsage(io, kind + " \"" + Shown(args[0]) + "\" is not a number from 1 to " + std::to_string(last));
    return std::nullopt;
  }
  return static_cast<int>(*n);
}

// Every stored record number on these pages is printed through ValueText, so the commands show
// numbers the same way.
std::string V(double v) { return ValueText(v); }

// Only leading blanks go; an all-blank text ends empty, because erase(0, npos) removes everything.
// It strips the padding PrintUsing puts before a right-justified figure.
std::string Trim(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// A password of blanks or zero bytes is none.
bool PasswordSet(const std::string& password) {
  // The set is built with an explicit length of 2 so it holds both the blank and the NUL byte; a
  // plain " \0" literal would stop at the NUL. An empty password, or one of only blanks and NULs,
  // counts as not set.
  return password.find_first_not_of(std::string(" \0", 2)) != std::string::npos;
}

// Team t lives in sector record t: the same record is decoded as a team, and the name is cut from
// it with GetText using NameLength. A member slot holding 0 prints as empty. The password itself
// is never printed, only whether it is set.
void ShowTeamLines(SysopIo& io, const GameSnapshot& game, int t) {
  const ConfigRecord& c = game.Stored();
  const TeamRecord team = DecodeTeam(game.ReadRecord(c.SectorRecord(t)));
  io.out << "Team " << t << (team.IsFree() ? " (free)" : "") << "\n";
  io.out << "  name             " << Shown(GetText(game.ReadRecord(c.SectorRecord(t)), team.NameLength)) << "\n";
  io.out << "  captain          " << OwnerText(game, c, team.Captain) << "\n";
  for (int slot = 1; slot <= team_field::kMemberSlots; ++slot) {
    const double m = team.Members[static_cast<size_t>(slot) - 1];
    io.out << "  member slot " << slot << "    " << (m == 0 ? "empty" : OwnerText(game, c, m)) << "\n";
  }
  io.out << "  password         " << (PasswordSet(team.Password) ? "set (not shown)" : "not set") << "\n";
}

}  // namespace

// The game snapshot is read before the argument is checked, because the upper bound is the stored
// sector count.
int SectorCommand(const Args& args, SysopIo& io) {
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  const ConfigRecord& c = game->Stored();
  std::optional<int> s = ItemArgument(io, args, "sector", c.Sectors());
  if (!s) return kSysopBadUsage;
  const SectorRecord sec = DecodeSector(game->ReadRecord(c.SectorRecord(*s)));
  io.out << "Sector " << *s << " (record " << c.SectorRecord(*s) << ")\n";
  io.out << "  warps            ";
  // Warp slots holding 0 are skipped, so a sector with three warps shows three numbers.
  for (double w : sec.Warps)
    if (w != 0) io.out << " " << V(w);
  io.out << "\n";
  io.out << "  port             " << V(sec.Port);
  // PortNumber turns the stored port value into a port number, and 0 means none; only then is the
  // port record read for its name. The planet line below follows the same rule.
  if (int p = c.PortNumber(sec.Port); p != 0)
    io.out << " " << Shown(DecodePort(game->ReadRecord(c.PortRecord(p))).Name);
  io.out << "\n";
  io.out << "  fighters         " << V(sec.Fighters) << " of " << OwnerText(*game, c, sec.FighterOwner) << "\n";
  io.out << "  mines            " << V(sec.Mines) << "\n";
  io.out << "  planet           " << V(sec.Planet);
  if (int n = c.PlanetNumber(sec.Planet); n != 0)
    io.out << " " << Shown(DecodePlanet(game->ReadRecord(c.PlanetRecord(n))).Name);
  io.out << "\n";
  // A low-numbered sector record also carries Xannor and team data. Sector 5, for example, prints
  // its Xannor group line and, when 5 is within kTeamCount, the Team 5 lines.
  if (*s == c.XannorSector()) io.out << "  the Xannor headquarters\n";
  if (*s <= kXannorGroups) io.out << "  Xannor group " << *s << " stands in sector " << V(sec.XannorGroup) << "\n";
  if (*s == kLastVictorSector)
    io.out << "  last victor over the Xannor headquarters: " << OwnerText(*game, c, sec.XannorGroup) << "\n";
  if (*s <= team_field::kTeamCount) ShowTeamLines(io, *game, *s);
  return kSysopOk;
}

int PortCommand(const Args& args, SysopIo& io) {
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  const ConfigRecord& c = game->Stored();
  std::optional<int> p = ItemArgument(io, args, "port", c.Ports());
  if (!p) return kSysopBadUsage;
  const PortRecord port = DecodePort(game->ReadRecord(c.PortRecord(*p)));
  io.out << "Port " << *p << " (record " << c.PortRecord(*p) << ")\n";
  io.out << "  name             " << Shown(port.Name) << "\n";
  io.out << "  class            " << V(port.Class) << "\n";
  io.out << "  sector           " << V(port.Sector) << "\n";
  io.out << "  owner            " << OwnerText(*game, c, port.Owner) << "\n";
  io.out << "  treasury         " << V(port.Treasury) << "\n";
  io.out << "  last refresh     " << DayText(c.BaseYear(), port.RefreshDay) << ", minute " << V(port.RefreshMinute) << "\n";
  TextTable goods = CommodityTable({"units", "production", "status"});
  // An extra unheaded column takes the buys/sells word after the status number.
  goods.Column("", TextTable::Align::kLeft);
  for (size_t k = 0; k < 3; ++k)
    goods.Row({kCommodities[k], V(port.Units[k]), V(port.Production[k]), V(port.TradeStatus[k]),
               port.TradeStatus[k] < 0 ? "buys" : "sells"});
  goods.Print(io.out, "  ");
  return kSysopOk;
}

int PlanetCommand(const Args& args, SysopIo& io) {
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  const ConfigRecord& c = game->Stored();
  std::optional<int> n = ItemArgument(io, args, "planet", c.Planets());
  if (!n) return kSysopBadUsage;
  const PlanetRecord p = DecodePlanet(game->ReadRecord(c.PlanetRecord(*n)));
  io.out << "Planet " << *n << " (record " << c.PlanetRecord(*n) << ")" << (p.IsFree() ? " (free)" : "") << "\n";
  io.out << "  name             " << Shown(p.Name) << "\n";
  // The planet's sector is looked up through PlanetSector, and 0 there prints as none.
  const int sector = PlanetSector(*game, c, *n);
  io.out << "  sector           " << (sector == 0 ? std::string("none") : std::to_string(sector)) << "\n";
  io.out << "  owner            " << OwnerText(*game, c, p.Owner) << "\n";
  io.out << "  last update      " << DayText(c.BaseYear(), p.UpdateDay) << ", minute " << V(p.UpdateMinute) << "\n";
  TextTable goods = CommodityTable({"production", "stock"});
  for (size_t k = 0; k < 3; ++k) goods.Row({kCommodities[k], V(p.Production[k]), V(p.Stock[k])});
  goods.Print(io.out, "  ");
  io.out << "  fighters         " << V(p.Fighters) << "\n";
  io.out << "  missiles         " << V(p.Missiles) << "\n";
  io.out << "  mines            " << V(p.Mines) << "\n";
  io.out << "  ground forces    " << V(p.GroundForces) << "\n";
  io.out << "  bank             " << V(p.Bank) << "\n";
  return kSysopOk;
}

int TeamCommand(const Args& args, SysopIo& io) {
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  // Teams occupy sector records, so a universe with fewer sectors than kTeamCount offers only that
  // many teams.
  std::optional<int> t = ItemArgument(io, args, "team", std::min(team_field::kTeamCount, game->Stored().Sectors()));
  if (!t) return kSysopBadUsage;
  ShowTeamLines(io, *game, *t);
  return kSysopOk;
}

int StatsCommand(const Args& args, SysopIo& io) {
  if (!args.empty()) return BadUsage(io, "stats takes no arguments");
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  const ConfigRecord& c = game->Stored();
  // Today's day is counted from BaseYear, the same scale as LastCallDay, so the two compare
  // directly.
  const int today = DayNumber(c.BaseYear(), io.clock.Today());
  int in_use = 0, alive = 0, today_count = 0, week = 0;
  double credits = 0;
  int richest = 0;
  double richest_credits = 0;
  // Player records run from 2 to LastPlayerRecord, and free records are skipped before anything is
  // counted.
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) {
    const PlayerRecord p = DecodePlayer(game->ReadRecord(r));
    if (p.IsFree()) continue;
    ++in_use;
    if (!p.IsDead()) ++alive;
    if (p.LastCallDay == today) ++today_count;
    // The week is the last seven days including today: with today at 100, days 94 to 100 count,
    // and a day after today never does.
    if (p.LastCallDay > today - 7 && p.LastCallDay <= today) ++week;
    credits += p.Credits;
    // The first in-use player is taken even with zero or negative credits; after that only
    // strictly more credits replaces him, so a tie goes to the lower record.
    if (richest == 0 || p.Credits > richest_credits) richest = r, richest_credits = p.Credits;
  }
  double treasuries = 0;
  int ports_owned = 0;
  for (int port = 1; port <= c.Ports(); ++port) {
    const PortRecord p = DecodePort(game->ReadRecord(c.PortRecord(port)));
    treasuries += p.Treasury;
    // Any nonzero owner counts here, whereas planets below count only owners of 2 or more, the
    // player record numbers.
    if (p.Owner != 0) ++ports_owned;
  }
  double banks = 0;
  int planets = 0, planets_owned = 0;
  for (int n = 1; n <= c.Planets(); ++n) {
    const PlanetRecord p = DecodePlanet(game->ReadRecord(c.PlanetRecord(n)));
    if (p.IsFree()) continue;
    ++planets;
    banks += p.Bank;
    if (p.Owner >= 2) ++planets_owned;
  }
  double xannor = 0, mercenaries = 0;
  int xannor_sectors = 0, mercenary_sectors = 0;
  for (int s = 1; s <= c.Sectors(); ++s) {
    const SectorRecord sec = DecodeSector(game->ReadRecord(c.SectorRecord(s)));
    // Only positive fighter counts are tallied. Owner -1 is counted as Xannor and -2 as
    // mercenaries; other owners are ignored.
    if (sec.Fighters <= 0) continue;
    if (sec.FighterOwner == -1) xannor += sec.Fighters, ++xannor_sectors;
    if (sec.FighterOwner == -2) mercenaries += sec.Fighters, ++mercenary_sectors;
  }
  const Standings standings = ComputeStandings(*game, c);
  const std::vector<int> ranked = standings.RankedPlayers();

  // The commas come from the PrintUsing mask and Trim drops its padding, so 1234567 prints as
  // "1,234,567".
  auto G = [](double v) { return Trim(PrintUsing("###,###,###,###,###", {v})); };
  io.out << "Players            " << in_use << " of " << c.Players() << " records in use, " << alive << " alive, "
         << in_use - alive << " dead\n";
  io.out << "Active today       " << today_count << "\n";
  io.out << "Active this week   " << week << "\n";
  // The total in play is the sum of player credits, port treasuries and planet banks, each also
  // shown on its own.
  io.out << "Credits in play    " << G(credits + treasuries + banks) << " (players " << G(credits) << ", port treasuries "
         << G(treasuries) << ", planet banks " << G(banks) << ")\n";
  io.out << "Ports owned        " << ports_owned << " of " << c.Ports() << "\n";
  io.out << "Planets            " << planets << " of " << c.Planets() << " in use, " << planets_owned
         << " owned by players\n";
  io.out << "Xannor             " << G(xannor) << " fighters in " << xannor_sectors << " sectors, headquarters in sector "
         << c.XannorSector() << "\n";
  io.out << "Mercenaries        " << G(mercenaries) << " fighters in " << mercenary_sectors << " sectors\n";
  if (richest != 0)
    io.out << "Richest            " << Shown(AliasOf(*game, c, richest)) << " (player " << richest << "), "
           << G(richest_credits) << " credits\n";
  // The strongest player is the first in the ranked standings, and RecordScore is indexed by that
  // player's record number.
  if (!ranked.empty())
    io.out << "Strongest          " << Shown(AliasOf(*game, c, ranked.front())) << " (player " << ranked.front()
           << "), score " << G(standings.RecordScore[static_cast<size_t>(ranked.front())]) << "\n";
  return kSysopOk;
}

int ExportCommand(const Args& args, SysopIo& io) {
  // The only form accepted is exactly "--json"; no argument or extra arguments get the usage line.
  if (args.size() != 1 || args[0] != "--json") return BadUsage(io, "export writes JSON only: KTSYSOP export --json");
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  const GameSnapshot& g = *game;
  const ConfigRecord& c = g.Stored();
  JsonWriter w(io.out);
  w.BeginObject();

  w.Key("settings");
  w.BeginObject();
  w.Field("ScoreboardPath", c.ScoreboardPath);
  // Every setting here is numeric and written as a double; ScoreboardPath is text, so it is
  // written on its own above.
  const std::pair<const char*, double> settings[] = {
      {"StartYear", c.StartYear},         {"TurnsPerDay", c.TurnsPerDay},
      {"LastPlayerRec", c.LastPlayerRec}, {"LastSectorRec", c.LastSectorRec},
      {"LastPortRec", c.LastPortRec},     {"LastPlanetRec", c.LastPlanetRec},
      {"StartFighters", c.StartFighters}, {"StartCredits", c.StartCredits},
      {"StartHolds", c.StartHolds},       {"DeleteAfterDays", c.DeleteAfterDays},
      {"LastMaintenanceDay", c.LastMaintenanceDay}, {"LocalEcho", c.LocalEcho},
      {"LotteryPlays", c.LotteryPlays},   {"GenesisPorts", c.GenesisPorts},
      {"XannorHQ", c.XannorHQ},           {"MaxHolds", c.MaxHolds},
      {"FileStamp", c.FileStamp},
  };
  for (auto [name, value] : settings) w.Field(name, value);
  w.EndObject();

  w.Key("players");
  w.BeginArray();
  // Players are exported from the same rows the player listing builds, dated by io.clock.
  for (const PlayerRow& row : PlayerRows(g, c, io.clock)) WritePlayerJson(w, row);
  w.EndArray();

  w.Key("sectors");
  w.BeginArray();
  for (int s = 1; s <= c.Sectors(); ++s) {
    const SectorRecord sec = DecodeSector(g.ReadRecord(c.SectorRecord(s)));
    w.BeginObject();
    w.Field("sector", static_cast<double>(s));
    w.Key("warps");
    w.BeginArray();
    // Zero warp slots are left out, so each sector's warps array is as long as its real warps.
    for (double t : sec.Warps)
      if (t != 0) w.Number(t);
    w.EndArray();
    w.Field("port", sec.Port);
    w.Field("fighters", sec.Fighters);
    w.Field("fighter-owner", sec.FighterOwner);
    w.Field("planet", sec.Planet);
    w.Field("mines", sec.Mines);
    w.EndObject();
  }
  w.EndArray();

  w.Key("ports");
  w.BeginArray();
  // Every port is written, including unowned ones; the planets and teams below skip free records
  // instead.
  for (int p = 1; p <= c.Ports(); ++p) {
    const PortRecord port = DecodePort(g.ReadRecord(c.PortRecord(p)));
    w.BeginObject();
    w.Field("port", static_cast<double>(p));
    w.Field("name", port.Name);
    w.Field("class", port.Class);
    w.Field("sector", port.Sector);
    w.Field("owner", port.Owner);
    w.Field("treasury", port.Treasury);
    w.Field("refresh-day", port.RefreshDay);
    w.Field("refresh-minute", port.RefreshMinute);
    for (size_t k = 0; k < 3; ++k) {
      w.Key(kCommodities[k]);
      w.BeginObject();
      w.Field("units", port.Units[k]);
      w.Field("production", port.Production[k]);
      w.Field("status", port.TradeStatus[k]);
      w.EndObject();
    }
    w.EndObject();
  }
  w.EndArray();

  w.Key("planets");
  w.BeginArray();
  for (int n = 1; n <= c.Planets(); ++n) {
    const PlanetRecord p = DecodePlanet(g.ReadRecord(c.PlanetRecord(n)));
    if (p.IsFree()) continue;
    w.BeginObject();
    w.Field("planet", static_cast<double>(n));
    w.Field("name", p.Name);
    // A planet in no sector exports sector 0.
    w.Field("sector", static_cast<double>(PlanetSector(g, c, n)));
    w.Field("owner", p.Owner);
    for (size_t k = 0; k < 3; ++k) {
      w.Key(kCommodities[k]);
      w.BeginObject();
      w.Field("production", p.Production[k]);
      w.Field("stock", p.Stock[k]);
      w.EndObject();
    }
    w.Field("fighters", p.Fighters);
    w.Field("missiles", p.Missiles);
    w.Field("mines", p.Mines);
    w.Field("ground-forces", p.GroundForces);
    w.Field("bank", p.Bank);
    w.Field("update-day", p.UpdateDay);
    w.Field("update-minute", p.UpdateMinute);
    w.EndObject();
  }
  w.EndArray();

  w.Key("teams");
  w.BeginArray();
  // This uses the same bound as TeamCommand, because team data lives in the first sector records.
  for (int t = 1; t <= std::min(team_field::kTeamCount, c.Sectors()); ++t) {
    const Record rec = g.ReadRecord(c.SectorRecord(t));
    const TeamRecord team = DecodeTeam(rec);
    if (team.IsFree()) continue;
    w.BeginObject();
    w.Field("team", static_cast<double>(t));
    w.Field("name", GetText(rec, team.NameLength));
    w.Field("captain", team.Captain);
    w.Key("members");
    w.BeginArray();
    for (double m : team.Members)
      if (m != 0) w.Number(m);
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();

  w.Key("xannor");
  w.BeginObject();
  w.Field("headquarters", c.XannorHQ);
  w.Key("groups");
  w.BeginArray();
  // The groups are read straight from each sector record's XannorGroup field, one number per
  // sector 1 to min(20, Sectors).
  for (int i = 1; i <= std::min(kXannorGroups, c.Sectors()); ++i)
    w.Number(GetNumber(g.ReadRecord(c.SectorRecord(i)), sector_field::kXannorGroup));
  w.EndArray();
  // A universe with fewer than 21 sectors has no record for the last victor, so 0 is written
  // instead of reading past the sector records.
  w.Field("last-victor", c.Sectors() >= kLastVictorSector
                             ? GetNumber(g.ReadRecord(c.SectorRecord(kLastVictorSector)), sector_field::kXannorGroup)
                             : 0.0);
  w.EndObject();

  w.EndObject();
  // The output ends with a line break after the closing brace of the JSON.
  io.out << "\n";
  return kSysopOk;
}

}  // namespace kt
