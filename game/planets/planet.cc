/*
 * Maps the planet menu's item numbers 1 to 7 onto fields of the planet and ship records, and reads
 * and writes those records through the game data. UpdatePlanet sets CurrentPlanet, grows the
 * stored planet to the present and writes the result as derived data. ShowPlanet calls
 * UpdatePlanet first, then re-reads the record to print it. NamePlanet writes the name that
 * AskPlanetName returns.
 */
#include "game/planets/planet.h"

#include <cmath>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "game/game.h"
#include "game/planets/planet_growth.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"

namespace kt {

namespace {

// Indexed by item minus one. Each label is ten characters wide, so the numbers printed after it
// line up.
const char* const kItemLabels[7] = {"Ore.......", "Organics..", "Equipment.", "Fighters..",
                                    "Missiles..", "Mines.....", "Credits..."};

constexpr const char* kWandererName = "The Wanderer";
constexpr const char* kXannorPlanetName = "Xannoron";

}  // namespace

const char* ItemLabel(int item) { return kItemLabels[item - 1]; }

// Fighters, missiles and mines have their own fields. The other items index Stock by item minus
// kItemOre, so ore 1 gives Stock[0], organics 2 gives Stock[1] and equipment 3 gives Stock[2].
double& PlanetStock(PlanetRecord& p, int item) {
  switch (item) {
    case kItemFighters:
      return p.Fighters;
    case kItemMissiles:
      return p.Missiles;
    case kItemMines:
      return p.Mines;
    default:
      return p.Stock[static_cast<size_t>(item - kItemOre)];
  }
}

double& ShipAmount(PlayerRecord& s, int item) {
  switch (item) {
    case kItemFighters:
      return s.Fighters;
    case kItemMissiles:
      return s.Missiles;
    case kItemMines:
      return s.Mines;
    default:
      return s.Cargo[static_cast<size_t>(item - kItemOre)];
  }
}

// Cargo[0..2] hold ore, organics and equipment; for example 50 holds carrying 10, 5 and 0 leaves
// 35 free.
double FreeHolds(const PlayerRecord& s) { return s.Holds - s.Cargo[0] - s.Cargo[1] - s.Cargo[2]; }

int StoredRecord(double v) {
  // A NaN fails both comparisons and also becomes 0.
  if (!(v > -1e9 && v < 1e9)) return 0;
  // Rounds half to even, so 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(RoundHalfEven(v));
}

PlanetRecord ReadPlanet(Game& g, int rec) { return DecodePlanet(g.data().ReadRecord(rec)); }

void WritePlanet(Game& g, int rec, const PlanetRecord& p) {
  // The record is read before it is written, so the name bytes stay and only the encoded numbers
  // change.
  Record r = g.data().ReadRecordToMerge(rec);
  EncodePlanetNumbers(p, r);
  g.data().WriteRecord(rec, r);
}

void WriteShip(Game& g, const PlayerRecord& ship) {
  using namespace player_field;
  // Only the listed fields are replaced; the rest of the player record keeps its stored values.
  Record r = g.data().ReadRecordToMerge(g.PlayerRec);
  for (int c = 0; c < 3; ++c) SetNumber(r, Cargo(c), ship.Cargo[static_cast<size_t>(c)]);
  SetNumber(r, kFighters, ship.Fighters);
  SetNumber(r, kMissiles, ship.Missiles);
  SetNumber(r, kMines, ship.Mines);
  SetNumber(r, kCredits, ship.Credits);
  SetNumber(r, kGroundForces, ship.GroundForces);
  g.data().WriteRecord(g.PlayerRec, r);
}

int SectorPlanetRecord(Game& g, int s) {
  const double stored = g.data().GetNumber(g.config().SectorRecord(s), sector_field::kPlanet);
  // A converted planet number of 0 means the sector has no planet.
  const int planet = g.config().PlanetNumber(stored);
  return planet == 0 ? 0 : g.config().PlanetRecord(planet);
}

void UpdatePlanet(Game& g, int s) {
  const int rec = SectorPlanetRecord(g, s);
  if (rec == 0) return;
  g.CurrentPlanet = rec;
  LoadPlayer(g);
  // The growth is derived: written without making the planet part of a decision.
  Record r = g.data().ReadRecordToMerge(rec);
  // Growth counts from the record's update stamp and resets that stamp, so an update moments later
  // adds almost nothing.
  EncodePlanetNumbers(PlanetAsOfNow(g, rec), r);
  g.data().WriteDerived(rec, r);
}

PlanetRecord PlanetAsOfNow(Game& g, int rec) {
  // The day count starts from the configured base year; the minute of the day keeps its fraction
  // of seconds.
  const double today = DayNumber(g.config().BaseYear(), g.io.clock.Today());
  PlanetRecord p = ReadPlanet(g, rec);
  GrowPlanet(p, today, g.io.clock.SecondsSinceMidnight() / 60);
  return p;
}

void ShowPlanet(Game& g, int s) {
  Session& io = g.io;
  UpdatePlanet(g, s);
  const int rec = SectorPlanetRecord(g, s);
  if (rec == 0) return;
  // Read again after UpdatePlanet has written, so the display shows the grown values.
  PlanetRecord p = ReadPlanet(g, rec);
  PrintBlank(io);
  PrintField(io, 40, "Planet: " + p.Name);
  PrintLine(io, "Ground Forces:" + NumberText(std::floor(p.GroundForces)));
  PrintLineAfterBlank(io, " Item       Prod.     Amount     in holds");
  PrintLine(io, " ====      =======  ==========  ===========");
  const DerivedRates derived = DeriveRates(p);
  const double rates[6] = {p.Production[0], p.Production[1], p.Production[2],
                           derived.Fighters, derived.Missiles, derived.Mines};
  for (int item = 1; item <= 6; ++item) {
    PrintText(io, ItemLabel(item));
    PrintRight(io, 7, NumberText(std::floor(rates[item - 1])));
    PrintRight(io, 12, NumberText(std::floor(PlanetStock(p, item))));
    PrintRight(io, 13, NumberText(ShipAmount(g.Ship, item)));
    PrintBlank(io);
  }
  PrintText(io, ItemLabel(kItemCredits));
  // The rate column shows the bank's daily 5% interest, so a bank of 1000 shows 50.
  PrintRight(io, 7, NumberText(std::floor(p.Bank * 0.05)));
  PrintRight(io, 12, NumberText(p.Bank));
  PrintRight(io, 13, NumberText(g.Credits));
  PrintBlank(io);
}

std::optional<std::string> AskPlanetName(Game& g) {
  Session& io = g.io;
  // Planets count from 1 after the last port record; the first and the last planet keep their
  // names.
  const int planet = g.CurrentPlanet - g.config().LastPortRecord();
  for (;;) {
    if (planet == 1 || planet == g.config().Planets()) {
      Alert(io, "You can't re-name this planet!");
      return std::nullopt;
    }
    PrintBlank(io);
    Prompt(io, "What do you want to name this planet? -=>");
    std::string name = ReadLine(io);
    ProperName(name);
    if (name.empty()) return std::nullopt;
    if (name == kXannorPlanetName || name == kWandererName) {
      Alert(io, "I Don't think so!");
      return std::nullopt;
    }
    // The name is cut to the field size before the confirmation, so the player confirms the name
    // as it will be stored.
    if (name.size() > static_cast<size_t>(kTextFieldSize)) name.resize(static_cast<size_t>(kTextFieldSize));
    PrintBlank(io);
    if (AskYesNo(io, "\"" + name + "\" Is this OK? (Y/n) [Y] ?") != "N") return name;
  }
}

void NamePlanet(Game& g) {
  std::optional<std::string> name = AskPlanetName(g);
  if (!name) return;
  Record r = g.data().ReadRecord(g.CurrentPlanet);
  SetText(r, *name);
  // The name's length goes into its own number field next to the text.
  SetNumber(r, planet_field::kNameLength, static_cast<double>(name->size()));
  g.data().WriteRecord(g.CurrentPlanet, r);
}

}  // namespace kt
