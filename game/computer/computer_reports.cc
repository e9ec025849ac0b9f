/*
 * Answers the computer's report items by reading sector, port and planet records. Sector numbers
 * are read as whole numbers rounded down and checked against SectorCount. A sector guarded by
 * fighters that are not a team-mate's hides its port and planet. CompletePortReport refreshes
 * every listed port inside one RecordTransaction and commits before printing, so the listing
 * itself writes nothing. The finders scan every sector and show what the player owns.
 */
#include "game/computer/computer_reports.h"

#include <cmath>
#include <string>
#include <utility>

#include "door/drop_file.h"
#include "door/input.h"
#include "door/output.h"
#include "game/commerce/earth_shop.h"
#include "game/game.h"
#include "game/commerce/port_trading.h"
#include "game/planets/planet.h"
#include "game/play/turns.h"
#include "game/teams/teams.h"
#include "gamedata/mbf.h"
#include "gamedata/print_using.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

constexpr int kEarthPort = 1;
constexpr char kPortLineFormat[] = "#### \\             \\ \\\\#######  \\\\#######  \\\\#######  \\     \\";

// Stored numbers become whole values by half-to-even rounding.
int Whole(double v) { return ClampedInt(v, Rounding::kHalfEven); }

SectorRecord ReadSector(Game& g, int s) { return DecodeSector(g.data().ReadRecord(g.config().SectorRecord(s))); }

// The value of a number answer as a whole sector number (fractions cut off).
int WholeAnswer(const std::string& answer) {
  // Rounds down, so an answer of 12.7 means sector 12.
  return ClampedInt(NumericValue(answer), Rounding::kDown);
}

}  // namespace

bool SectorVisible(Game& g, int s) {
  SectorRecord sector = ReadSector(g, s);
  // A sector with no fighters (or a count that is not above zero) is visible; otherwise only when
  // IsTeamMate accepts the fighters' owner.
  if (!(sector.Fighters > 0)) return true;
  return IsTeamMate(g, Whole(sector.FighterOwner));
}

void PortReport(Game& g) {
  Session& io = g.io;
  const int n = SectorCount(g);
  int s = 0;
  for (;;) {
    PrintBlank(io);
    Prompt(io, "Enter sector number port is in -=> ");
    std::string answer = ReadLine(io);
    // An empty answer leaves without a report; any other answer out of range asks again.
    if (answer.empty()) return;
    s = WholeAnswer(answer);
    if (s >= 1 && s <= n) break;
    Alert(io, "Invalid sector number! Range is 1 -" + NumberText(n));
  }
  const int port = g.config().PortNumber(ReadSector(g, s).Port);
  if (port == 0 || !SectorVisible(g, s)) {
    PrintLineAfterBlank(io, "No information available.");
    return;
  }
  // Earth's port has its own report in place of the commerce report.
  if (port == kEarthPort) {
    EarthReport(g);
    return;
  }
  RefreshPort(g, port);
  CommerceReport(g, port);
}

void CompletePortReport(Game& g) {
  Session& io = g.io;
  const int n = SectorCount(g);
  PrintBlank(io);
  Prompt(io, "Find ports buying [1]-Ore, [2]-Organics or [3]-Equipment? (ENTER = ANY) ");
  std::string answer = ReadNumberText(io);
  PrintBlank(io);
  double wanted = NumericValue(answer);
  // Accepts 1 to 3, or 0 only from an empty answer; an answer like 5 or -1, or a typed 0, ends the
  // report.
  if (wanted < 0 || wanted > 3 || (wanted == 0 && !answer.empty())) return;
  const int commodity = Whole(wanted);  // 0: any port
  Prompt(io, "Start at what Sector? (Enter)=FIRST:");
  int first = WholeAnswer(ReadNumberText(io));
  // Sector 1 is never listed: a start below 2 or past the last sector becomes 2, and a bad end
  // becomes the last sector; reversed bounds are swapped, e.g. 40 and 10 give 10 to 40.
  if (first > n || first < 2) first = 2;
  Prompt(io, "End at what Sector? (Enter)=LAST:");
  int last = WholeAnswer(ReadNumberText(io));
  if (last > n || last < 2) last = n;
  if (first > last) std::swap(first, last);

  PrintLineAfterBlank(io, "Port Reports...");
  PrintLine(io, " #   Port Name          Ore      Organics    Equip    Owned");
  PrintLine(io, "---- --------------- ---------  ---------  --------- -------");
  io.LineCount = 0;
  io.StopFlag.clear();
  // The ports of the range are brought up to date together before the
  // listing, which can wait at a more-prompt.
  std::vector<std::pair<int, int>> listed;  // sector, port
  RecordTransaction refresh(g.data());
  for (int s = first; s <= last; ++s) {
    SectorRecord sector = ReadSector(g, s);
    const int port = g.config().PortNumber(sector.Port);
    if (port == 0) continue;
    // Unlike SectorVisible, any fighters that are not the player's own hide the port here, a
    // team-mate's included.
    if (sector.Fighters > 0 && Whole(sector.FighterOwner) != g.PlayerRec) continue;
    RefreshPort(g, port);
    listed.emplace_back(s, port);
  }
  refresh.Commit();
  for (const auto& [s, port] : listed) {
    Record r = g.data().ReadRecord(g.config().PortRecord(port));
    PortRecord p = DecodePort(r);
    // With a commodity chosen, ports with a positive status for it are skipped, so buying ports
    // (negative status) and ports at zero are listed.
    if (commodity > 0 && p.TradeStatus[static_cast<size_t>(commodity - 1)] > 0) continue;
    const int owner = Whole(p.Owner);
    std::string owned = owner == g.PlayerRec ? "Yours" : owner != 0 ? "Yes" : "No";
    CountLine(io);
    if (io.StopFlag == "Q") break;
    // The name is taken from the record text to 15 characters, the width of its column.
    const std::string name = GetText(r, 15);
    // Values go in the order the format's fields take them: sector, name, then a B or S flag and
    // the units for each commodity, then the owned word.
    std::vector<UsingValue> values = {static_cast<double>(s), name};
    for (size_t c = 0; c < 3; ++c) {
      values.emplace_back(p.TradeStatus[c] < 0 ? "B" : "S");
      values.emplace_back(static_cast<double>(RoundHalfEven(p.Units[c])));
    }
    values.emplace_back(owned);
    SendLine(io, PrintUsing(kPortLineFormat, values));
  }
  LoadPlayer(g);
}

void PlanetReport(Game& g) {
  Session& io = g.io;
  const int n = SectorCount(g);
  int s = 0;
  for (;;) {
    if (OutOfTurns(g)) return;
    Prompt(io, "What sector number is the planet in? ");
    s = WholeAnswer(ReadNumberText(io));
    // Any answer whose value is below 1 leaves; the out-of-turns check runs before every prompt.
    if (s < 1) return;
    if (s <= n) break;
    Alert(io, "Valid sector numbers are from 1 to" + NumberText(n) + ".");
  }
  const SectorRecord sector = ReadSector(g, s);
  const int planet = g.config().PlanetNumber(sector.Planet);
  if (planet > 1) {
    const PlanetRecord p = DecodePlanet(g.data().ReadRecord(g.config().PlanetRecord(planet)));
    // An unguarded sector whose planet has ground forces and an owner who is not a team-mate shows
    // only the name and forces, and costs no turn.
    if (!(sector.Fighters > 0) && p.GroundForces > 0 && !IsTeamMate(g, StoredRecord(p.Owner))) {
      PrintLineAfterBlank(io, "Planet: " + p.Name + " -*- Ground Forces:" + NumberText(p.GroundForces));
      return;
    }
  }
  // Planet numbers 0 and 1 give no information here, as does a sector hidden by fighters; each
  // such answer takes a turn.
  if (planet <= 1 || !SectorVisible(g, s)) {
    DeductTurn(g);
    PrintLineAfterBlank(io, "No information available.");
    return;
  }
  ShowPlanet(g, s);
  LoadPlayer(g);
}

void FighterFinder(Game& g) {
  Session& io = g.io;
  PrintBlank(io);
  PrintText(io, "Searching;");
  bool none = true;
  const int n = SectorCount(g);
  for (int s = 1; s <= n; ++s) {
    SectorRecord sector = ReadSector(g, s);
    if (Whole(sector.FighterOwner) != g.PlayerRec || !(sector.Fighters > 0)) continue;
    // The header is printed once, before the first sector found.
    if (none) {
      PrintBlank(io);
      PrintBlank(io);
      PrintField(io, 10, " Sector");
      SendLine(io, "Amount");
      SendLine(io, "--------*--------");
      none = false;
    }
    PrintField(io, 9, NumberText(s));
    SendLine(io, NumberText(sector.Fighters));
  }
  if (none) {
    SendLine(io, " NONE found!");
  } else {
    PrintBlank(io);
  }
}

void PlanetFinder(Game& g) {
  Session& io = g.io;
  io.Fore = 2;
  SendLine(io, "");
  SendLine(io, "Scanning...");
  SendLine(io, "");
  io.Fore = 3;
  bool none = true;
  const int n = SectorCount(g);
  for (int s = 1; s <= n; ++s) {
    const int planet = g.config().PlanetNumber(ReadSector(g, s).Planet);
    // Any nonzero planet number is read, 1 included.
    if (planet == 0) continue;
    Record r = g.data().ReadRecord(g.config().PlanetRecord(planet));
    if (Whole(DecodePlanet(r).Owner) != g.PlayerRec) continue;
    io.Bright = 1;
    SendLine(io, "Planet: " + GetText(r, kTextFieldSize) + " Sector:" + NumberText(s));
    none = false;
  }
  if (none) {
    io.Bright = 1;
    io.Blink = 1;
    SendLine(io, "None found!");
  }
}

}  // namespace kt
