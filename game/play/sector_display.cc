/*
 * Prints what the caller sees of sectors: the one he is in, or with sensors each sector his warps
 * lead to, and also his ship's info screen and the credits banner. ShowSector sets the colours and
 * a shared line counter, then hands each sector to ShowOneSector. ShowOneSector reads the sector
 * record and prints mines, port, planet, other ships, fighters and warps, pausing once the counter
 * passes its limit. A view can also write: a port whose stored sector differs from the one shown
 * is updated. Fighter owners are named through FighterOwnerName.
 */
#include "game/play/sector_display.h"

#include <cmath>
#include <cstdlib>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/game.h"
#include "game/teams/teams.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

// The counter runs across every sector of one scan; it pauses only after more than 15 counted
// lines, then starts again from zero.
constexpr int kPauseAfterLines = 15;

int Whole(double v) { return ClampedInt(v, Rounding::kHalfEven); }

// Class 1 shows Equ and 2 shows Org; any other value, 0 or 3 alike, shows Ore.
std::string GoodsText(double port_class) {
  if (port_class == 1) return "Equ";
  if (port_class == 2) return "Org";
  return "Ore";
}

// "The Xannor)", "YOU)", or the owner's alias with his team.
std::string FighterOwnerText(Game& g, int owner) {
  // The caller's own fighters read YOU) instead of his alias.
  if (owner == g.PlayerRec) return "YOU)";
  return FighterOwnerName(g, owner) + ")";
}

}  // namespace

// Owners -1 and -2 are named without reading any record; any other owner is read as a player
// record. The team part is added only when the team is above 0, and its bracketed name only when
// it is not empty, e.g. team 3 named X gives "Alias Team [3] [X]".
std::string FighterOwnerName(Game& g, int owner) {
  if (owner == -1) return "The Xannor";
  if (owner == -2) return "Mercenaries";
  PlayerRecord p = DecodePlayer(g.data().ReadRecord(owner));
  std::string text = ShownName(p.Alias);
  int team = Whole(p.Team);
  if (team > 0) {
    text += " Team [" + JoinedNumber(team) + "]";
    std::string name = TeamName(g, team);
    if (!name.empty()) text += " [" + name + "]";
  }
  return text;
}

namespace {

void ShowOneSector(Game& g, int s, bool sensors, int& counter) {
  Session& io = g.io;
  SectorRecord sector = DecodeSector(g.data().ReadRecord(g.config().SectorRecord(s)));
  PrintBlank(io);
  SendLine(io, "Sector:" + NumberText(s));
  ++counter;
  if (sector.Mines != 0) {
    io.Bright = 1;
    io.Blink = 1;
    SendLine(io, "** WARNING! SECTOR HAS" + NumberText(sector.Mines) + " MINES! **");
    ++counter;
    for (int i = 0; i < 3; ++i) PlayTune(io, 4);
  }
  if (int port_number = g.config().PortNumber(sector.Port)) {
    ++counter;
    int port_rec = g.config().PortRecord(port_number);
    Record r = g.data().ReadRecord(port_rec);
    PortRecord port = DecodePort(r);
    SendLine(io, "Port: " + port.Name + ", Selling: " + GoodsText(port.Class));
    // The port learns its sector; written only when that is news.
    if (port.Sector != s) {
      // Written only when the stored sector differs, so viewing the same port again leaves its
      // record untouched.
      SetNumber(r, port_field::kSector, s);
      g.data().WriteRecord(port_rec, r);
    }
  }
  if (int planet_number = g.config().PlanetNumber(sector.Planet)) {
    PlanetRecord planet = DecodePlanet(g.data().ReadRecord(g.config().PlanetRecord(planet_number)));
    // Only the foreground colour is saved and put back; Bright stays set after the planet line.
    int fore = io.Fore;
    io.Fore = 3;
    io.Bright = 1;
    SendLine(io, "Planet: " + planet.Name);
    ++counter;
    io.Fore = fore;
  }
  bool first_ship = true;
  // A negative sector from PlayerSectorOf is a cloaked ship in sector |p|; with sensors it is
  // exposed only when io.random.Next() exceeds 0.75, is marked detected, and is then listed as if
  // uncloaked.
  for (int r = 2; r <= g.config().LastPlayerRecord(); ++r) {
    int p = PlayerSectorOf(g, r);
    if (sensors && p < 0 && std::abs(p) == s && io.random.Next() > 0.75) {
      io.Bright = 1;
      SendLine(io, "You detect the shimmering of a cloaking device!");
      ++counter;
      PlayTune(io, 4);
      MarkDetected(g, r);
      p = std::abs(p);
    }
    // Ships elsewhere, ships still cloaked and the caller's own ship are skipped.
    if (p != s || r == g.PlayerRec) continue;
    if (first_ship) {
      io.Bright = 1;
      SendLine(io, "Other Ships: ");
      first_ship = false;
    }
    PlayerRecord other = DecodePlayer(g.data().ReadRecord(r));
    std::string line = "    " + ShownName(other.Alias);
    if (other.Team > 0) line += " - Team:" + NumberText(other.Team);
    line += " - Fighters:" + NumberText(other.Fighters) + " - Shields:" + NumberText(other.Shields);
    io.Bright = 1;
    SendLine(io, line);
    counter += 2;
  }
  if (sector.Fighters != 0) {
    io.Bright = 1;
    PrintText(io, "Fighters in sector:");
    counter += 2;
    SendLine(io, NumberText(sector.Fighters) + " (Belong to " + FighterOwnerText(g, Whole(sector.FighterOwner)));
  }
  PrintText(io, "Warps lead to:");
  bool first_warp = true;
  for (double w : sector.Warps) {
    // Zero entries are empty warp slots; commas go only between the numbers printed.
    if (w == 0) continue;
    PrintText(io, (first_warp ? "" : ",") + NumberText(w));
    first_warp = false;
  }
  ++counter;
  SendLine(io, "");
  // E.g. from 3, a sector with mines, port, planet and two ships counts 3+1+1+1+1+2+2+1 = 12: no
  // pause yet, but a second sector can pass 15.
  if (counter > kPauseAfterLines) {
    PrintBlank(io);
    io.Fore = 7;
    io.Bright = 1;
    SendLine(io, "[ Pause ]");
    Pause(io, 15);
    counter = 0;
    io.Fore = 1;
  }
}

}  // namespace

std::string PlayerAlias(Game& g, int record) { return ShownName(DecodePlayer(g.data().ReadRecord(record)).Alias); }

void ShowSector(Game& g, const std::array<int, 6>& warps, bool sensors) {
  Session& io = g.io;
  int fore = io.Fore;
  // Starts at 3 so the first sector's lines add to those already on screen.
  int counter = 3;
  if (sensors) {
    PrintBlank(io);
    io.Fore = 7;
    io.Bright = 1;
    SendLine(io, "[ Sensors Activated ]");
    PlayTune(io, 4);
  }
  io.Fore = 1;
  if (sensors) {
    // Each nonzero warp is shown in turn with one shared counter; without sensors only g.Sector is
    // shown, after the player is reloaded.
    for (int w : warps)
      if (w != 0) ShowOneSector(g, w, true, counter);
  } else {
    LoadPlayer(g);
    ShowOneSector(g, g.Sector, false, counter);
  }
  if (sensors) {
    PrintBlank(io);
    io.Fore = 7;
    io.Bright = 1;
    SendLine(io, "[ End Sensor Scan ]");
  }
  LoadPlayer(g);
  io.Fore = fore;
}

void ShowShipInfo(Game& g) {
  Session& io = g.io;
  PrintBlank(io);
  PrintField(io, 19, "");
  SendLine(io, "[ Info ]");
  PrintBlank(io);
  LoadPlayer(g);
  const PlayerRecord& p = g.Ship;
  SendLine(io, "Name     : " + g.PlayerName);
  // A negative Cloak means active and is shown by its size; zero or above shows Drained.
  std::string cloak = p.Cloak < 0 ? "Activated:" + NumberText(std::fabs(p.Cloak)) : "Drained";
  const std::pair<std::string, std::string> rows[] = {
      {"Credits  :" + NumberText(p.Credits), "Sector   :" + NumberText(p.Sector)},
      {"Turns    :" + NumberText(p.TurnsLeft), "Mines    :" + NumberText(p.Mines)},
      {"Ftrs     :" + NumberText(p.Fighters), "Time     :" + io.TimeLeftText},
      {"Holds    :" + NumberText(p.Holds), "Ore      :" + NumberText(p.Cargo[kOre])},
      {"Org      :" + NumberText(p.Cargo[kOrganics]), "Equ      :" + NumberText(p.Cargo[kEquipment])},
      {"Robots   :" + NumberText(p.SensorRobots), "Missiles :" + NumberText(p.Missiles)},
      {"Cloak    : " + cloak, "Shields  :" + NumberText(p.Shields)},
      {"Forces   :" + NumberText(p.GroundForces), "Ports    :" + NumberText(p.PortsOwned)},
  };
  // Each row pads the left text to 25 columns and ends the line with the right text.
  for (const auto& [left, right] : rows) {
    PrintField(io, 25, left);
    SendLine(io, right);
  }
  ShowTeamInfo(g);
}

void ShowCredits(Game& g) {
  Session& io = g.io;
  PrintCentred(io, "K O R V E X   T R A D E R");
  PrintCentred(io, "Space trading and conquest among the stars");
  PrintCentred(io, "Running on " + io.BbsName);
  PrintCentred(io, "Sysop " + io.SysopFirst + " " + io.SysopLast);
  PrintCentred(io, io.VersionText);
}

}  // namespace kt
