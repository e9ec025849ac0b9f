/*
 * Carries out the L command: landing on the sector's planet, buying one when the sector has none,
 * taking over a dead owner's planet, or forcing a landing with ground forces. Land chooses the
 * path. Every path checks the records again after each question, because other nodes may act while
 * the caller answers, and writes its changes together. Success leads to PlanetMenu; anything else
 * returns to the arrival checks.
 */
#include "game/planets/landing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/game.h"
#include "game/held_report.h"
#include "game/planets/planet.h"
#include "game/planets/planet_menu.h"
#include "game/teams/teams.h"
#include "gamedata/typed_number.h"
#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

// The price is kBasePrice plus kPricePerHold per hold. For example, a ship with 50 holds pays
// 50*25+1000 = 2250 credits.
constexpr double kPricePerHold = 25;
constexpr double kBasePrice = 1000;

// The first free planet record a player may buy: The Wanderer (planet 1)
// and the Xannor planet (the last) are never sold. 0 when none is free.
int FreePlanetRecord(Game& g) {
  const ConfigRecord& c = g.config();
  // Starting at 2 skips planet 1, and the strict bound skips the last planet. A record whose name
  // length is 0 counts as free.
  for (int planet = 2; planet < c.Planets(); ++planet) {
    const int rec = c.PlanetRecord(planet);
    if (g.data().GetNumber(rec, planet_field::kNameLength) == 0) return rec;
  }
  return 0;
}

Next BuyPlanet(Game& g) {
  Session& io = g.io;
  PrintLineAfterBlank(io, "There isn't a planet in this sector.");
  LoadPlayer(g);
  const double price = g.Ship.Holds * kPricePerHold + kBasePrice;
  PrintLine(io, "Planets cost" + NumberText(price) + " credits.");
  LoadPlayer(g);
  PrintLine(io, "You have" + NumberText(g.Credits) + " credits.");
  if (price > g.Credits) {
    Alert(io, "You're too poor to buy one.");
    return Next::kArrive;
  }
  if (AskYesNo(io, "Do you wish to buy a planet(Y/N) [N]? ") != "Y") return Next::kArrive;
  int rec = FreePlanetRecord(g);
  if (rec == 0) {
    Alert(io, "I'm sorry, but all planets are taken.");
    PrintLine(io, "One has to be destroyed before you can buy a planet.");
    return Next::kArrive;
  }
  g.CurrentPlanet = rec;
  // A nullopt name abandons the purchase with nothing written.
  std::optional<std::string> name = AskPlanetName(g);
  if (!name) return Next::kArrive;
  // While he named it, another trader may have made a planet here, or taken
  // the free planet, and his credits are counted again.
  LoadPlayer(g);
  // After naming, everything is checked again: a planet now in this sector, the chosen record now
  // taken, and the player's credits.
  if (SectorPlanetRecord(g, g.Sector) != 0) {
    Alert(io, "Too late! Another trader just made a planet here.");
    return Next::kArrive;
  }
  // For example, if the chosen record was taken meanwhile, FreePlanetRecord searches again and
  // returns the next free record, or 0 when none is left.
  if (g.data().GetNumber(rec, planet_field::kNameLength) != 0) rec = FreePlanetRecord(g);
  if (rec == 0) {
    Alert(io, "I'm sorry, but all planets are taken.");
    return Next::kArrive;
  }
  if (price > g.Credits) {
    Alert(io, "You're too poor to buy one.");
    return Next::kArrive;
  }
  g.CurrentPlanet = rec;

  // The price is paid first and the sector names the planet last: a cut
  // between the writes never gives a planet away or points at a free one.
  RecordTransaction purchase(g.data());
  // The player is loaded inside the transaction, so the price is deducted from his credits as they
  // stand at the write.
  LoadPlayer(g);
  SetPlayerField(g, player_field::kCredits, g.Credits - price);
  Record r = g.data().ReadRecord(rec);
  PlanetRecord p = DecodePlanet(r);
  p.Name = *name;
  p.NameLength = static_cast<double>(name->size());
  p.UpdateDay = DayNumber(g.config().BaseYear(), io.clock.Today());
  p.UpdateMinute = std::floor(io.clock.SecondsSinceMidnight() / 60);
  p.Production = {1, 1, 1};
  p.Stock = {10, 10, 10};
  p.Missiles = 0;
  p.Owner = g.PlayerRec;
  p.GroundForces = 1;
  p.Bank = 0;
  p.Mines = 0;
  p.Fighters = 10;
  EncodePlanet(p, r);
  g.data().WriteRecord(rec, r);
  // The sector's planet field holds the record minus LastPortRecord, not the record itself.
  g.data().SetNumber(g.SectorRec, sector_field::kPlanet, rec - g.config().LastPortRecord());
  purchase.Commit();

  // The news and the messages come after the commit, so a call that ends while the caller is being
  // told still leaves the purchase written.
  AppendNews("  -  " + g.PlayerName + " made a planet: " + *name);
  PrintLineAfterBlank(io, "Planet \"" + *name + "\" created with Genesis Device!");
  PlayTune(io, 4);
  PrintLineAfterBlank(io, "To increase productivity on your new planet, [T]ransfer cargo to it.");
  return Next::kArrive;
}

// A dead owner's planet goes to the lander, with its forces cut to a
// random fraction.
bool NewGovernor(Game& g, int dead_owner) {
  Session& io = g.io;
  SendLine(io, "This planet's owner is dead. Hail to the new planetary governor!!");
  PlayTune(io, 1);
  Pause(io, 2);
  PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  // Another trader may have landed first while the crowd cheered.
  if (p.IsFree() || StoredRecord(p.Owner) != dead_owner) {
    SendLine(io, "Too late! Another trader has taken this planet.");
    return false;
  }
  const double old_forces = std::floor(p.GroundForces);
  const double r1 = io.random.Next();
  const double r2 = io.random.Next();
  // The product of two draws cuts the forces hard. For example, with draws 0.5 and 0.4, 100 forces
  // become floor(0.2*100) = 20.
  const double new_forces = std::floor(r1 * r2 * old_forces);
  p.GroundForces = new_forces;
  p.Owner = g.PlayerRec;
  WritePlanet(g, g.CurrentPlanet, p);
  SendLine(io, "Due to the unrest caused by the death of the old governor, the ");
  SendLine(io, "ground forces have been reduced to" + NumberText(new_forces) + " from" + NumberText(old_forces) + "!");
  Pause(io, 5);
  return true;
}

// The planet lets the player land: his own, a team mate's, or one without ground forces.
bool MayLand(Game& g, const PlanetRecord& p) {
  const int owner = StoredRecord(p.Owner);
  // A planet with no ground forces admits any lander, whoever owns it.
  return owner == g.PlayerRec || p.GroundForces <= 0 || IsTeamMate(g, owner);
}

void ShowLandingDenied(Game& g, const PlanetRecord& p) {
  Session& io = g.io;
  SendLine(io, "This is space traffic control at planet " + p.Name);
  PrintText(io, "Permission to land is ");
  io.Bright = 1;
  io.Blink = 1;
  io.Fore = 3;
  SendLine(io, "DENIED!");
  io.Fore = 6;
}

}  // namespace

bool LandingPermission(Game& g) {
  Session& io = g.io;
  const PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  if (MayLand(g, p)) return true;
  SendLine(io, "");
  const int owner = StoredRecord(p.Owner);
  // Only an owner that is a real player record (above 1 and within the player records) whose ship
  // is dead opens the planet to a new governor; otherwise landing is denied.
  if (owner > 1 && owner <= g.config().LastPlayerRecord() && DecodePlayer(g.data().ReadRecord(owner)).IsDead()) {
    return NewGovernor(g, owner);
  }
  ShowLandingDenied(g, p);
  return false;
}

bool StillLanded(Game& g) {
  Session& io = g.io;
  if (SectorPlanetRecord(g, g.Sector) != g.CurrentPlanet) {
    Alert(io, "The planet is no longer here!");
    return false;
  }
  const PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  if (MayLand(g, p)) return true;
  SendLine(io, "");
  ShowLandingDenied(g, p);
  return false;
}

bool GroundAssault(Game& g, double attackers) {
  Session& io = g.io;
  const double sent = attackers;
  SendLine(io, "");
  const int fore = io.Fore;
  PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  double defenders = std::floor(p.GroundForces);
  // The forces sent down and the planet's result are one action: fought,
  // written together, then told.
  HeldReport out;
  out.Bright().Blink().Send("Forces engaging!").Send("").Tune(2);
  // In each round one side loses. On a draw above 0.4 the attackers lose a draw times the
  // defenders' count; otherwise the defenders lose likewise. For example, 10 attackers against 5
  // defenders with a second draw of 0.3 leaves floor(10-1.5) = 8 attackers.
  while (attackers > 0 && defenders > 0) {
    if (io.random.Next() > 0.4) {
      attackers = std::max(0.0, std::floor(attackers - io.random.Next() * defenders));
      out.Fore(3).Send("Your forces remaining  :" + NumberText(attackers) + "!");
    } else {
      defenders = std::max(0.0, std::floor(defenders - io.random.Next() * attackers));
      out.Fore(4).Send("Ground forces remaining:" + NumberText(defenders) + "!").Tune(2);
    }
  }
  out.Fore(fore).Send("");
  const bool failed = defenders > 0;
  if (failed) {
    p.GroundForces = defenders;
    out.Bright().Blink().Send("Attack failed!");
  } else {
    // If both sides reach zero, the planet is left with no owner and no forces.
    p.Owner = attackers > 0 ? g.PlayerRec : 0;
    p.GroundForces = attackers;
    out.Bright().Send("Planetary defenses destroyed!").Tune(1);
    if (attackers > 0) out.Send("").Bright().Blink().Send("You've captured the planet!").Tune(1);
  }
  {
    // The forces sent leave the ship, and the planet's result is written, in one transaction. The
    // player is reloaded inside it, so the deduction uses his current count.
    RecordTransaction assault(g.data());
    LoadPlayer(g);
    SetPlayerField(g, player_field::kGroundForces, g.Ship.GroundForces - sent);
    WritePlanet(g, g.CurrentPlanet, p);
    assault.Commit();
  }
  // The report is told only after the commit, so a line dropped mid-report cannot lose the written
  // result.
  out.Tell(io);
  // Returns true when the assault failed, which sends Land back to the arrival.
  return failed;
}

Next Land(Game& g) {
  Session& io = g.io;
  PrintLineAfterBlank(io, "<Land/Create planet>");
  LoadPlayer(g);
  const int rec = SectorPlanetRecord(g, g.Sector);
  if (rec == 0) return BuyPlanet(g);
  io.Fore = 6;
  PrintLineAfterBlank(io, "Landing...");
  g.CurrentPlanet = rec;
  if (LandingPermission(g)) return PlanetMenu(g);
  const PlanetRecord p = ReadPlanet(g, rec);
  LoadPlayer(g);
  const double units = g.Ship.GroundForces;
  PrintLineAfterBlank(io, "Sensors report ground forces of" + NumberText(std::floor(p.GroundForces)) +
                              " units. You have" + NumberText(units) + ".");
  if (units < 1) return Next::kArrive;
  if (AskYesNo(io, "Do you wish to try to force a landing? [y/N] ") != "Y") return Next::kArrive;
  Prompt(io, "Use how many ground forces? You have" + NumberText(units) + ". [0] ");
  std::optional<double> value = NumberAnswer(ReadNumberText(io));
  if (!value) return Next::kArrive;
  const double n = std::floor(*value);
  // A non-numeric answer, a count below 1 after flooring, or more forces than he has cancels the
  // landing with nothing sent.
  if (n > units || n < 1) return Next::kArrive;
  // The planet may have been destroyed or moved away while he chose.
  if (SectorPlanetRecord(g, g.Sector) != rec) {
    Alert(io, "The planet is no longer here!");
    return Next::kArrive;
  }
  LoadPlayer(g);
  // His forces are counted again, since they may have fallen while he chose.
  if (n > g.Ship.GroundForces) return Next::kArrive;
  if (GroundAssault(g, n)) return Next::kArrive;
  return PlanetMenu(g);
}

}  // namespace kt
