#include "game/planets/planet_menu.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/combat/missiles.h"
#include "game/commerce/port_trading.h"
#include "game/computer/computer.h"
#include "game/decision.h"
#include "game/game.h"
#include "game/held_report.h"
#include "game/main_loop.h"
#include "game/planets/landing.h"
#include "game/planets/planet.h"
#include "game/planets/thrusters.h"
#include "game/play/movement.h"
#include "game/play/sector_display.h"
#include "gamedata/typed_number.h"
#include "gamedata/text.h"

namespace kt {

namespace {

// The commands found by the position of the answer in this string.
constexpr std::string_view kPositionCommands = "RF!MPC123456LTABD";
// Longest answer the take question accepts.
constexpr size_t kLongestTakeAnswer = 6;

// What a command asks of the menu afterwards.
enum class Then { kMenu, kDisplay };

void ShowHelp(Session& io) {
  PrintLineAfterBlank(io, "<Help>");
  PrintLineAfterBlank(io, "1 - Take Ore");
  for (const char* line : {"2 - Take Organics", "3 - Take Equipment", "4 - Take Fighters", "5 - Take Missiles",
                           "6 - Take Mines", "A - Take <A>ll (Default)", "B - Planet's <B>ank", "D - <D>isplay Planet",
                           "F - Take/Leave Ground <F>orces", "L - <L>eave Planet", "N - Re-<N>ame PLanet",
                           "T - <T>ransfer Cargo to Planet", "! - Use Planet Thrusters"})
    PrintLine(io, line);
}

Then TakeItem(Game& g, int item) {
  Session& io = g.io;
  static const char* const kTitles[6] = {"Ore>", "Organics)", "Equipment)", "Fighters)", "Missiles)", "Mines>"};
  PrintLineAfterBlank(io, std::string("<Take ") + kTitles[item - 1]);
  LoadPlayer(g);
  PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  const double stock = std::floor(PlanetStock(p, item));
  double limit = FreeHolds(g.Ship);
  if (item > 3 || stock < limit) limit = stock;
  PrintBlank(io);
  Prompt(io, "How much [" + NumberText(limit) + " ]? ");
  const std::string answer = ReadLine(io);
  if (answer.size() > kLongestTakeAnswer) return Then::kDisplay;
  double n = limit;
  if (!answer.empty()) {
    std::optional<double> value = NumberAnswer(answer);
    if (!value) return Then::kDisplay;
    n = std::floor(*value);
  }
  if (n < 0 || n > stock) {
    Alert(io, "They don't have that many.");
    return Then::kMenu;
  }
  if (n > limit) {
    Alert(io, "You can't take that much!");
    return Then::kMenu;
  }
  PlanetStock(p, item) -= n;
  ShipAmount(g.Ship, item) += n;
  WriteMove(g, g.CurrentPlanet, p, g.Ship, false);
  return Then::kDisplay;
}

// Fighters, missiles and mines all; then equipment, organics and ore as
// far as the holds go.
Then TakeAll(Game& g) {
  Session& io = g.io;
  PrintLineAfterBlank(io, "<Take all>");
  LoadPlayer(g);
  PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  double taken[7] = {};
  for (int item : {kItemFighters, kItemMissiles, kItemMines}) {
    taken[item] = std::max(0.0, std::floor(PlanetStock(p, item)));
    PlanetStock(p, item) -= taken[item];
    ShipAmount(g.Ship, item) += taken[item];
  }
  std::vector<int> cargo_taken;
  for (int item = 3; item >= 1; --item) {
    const double free = FreeHolds(g.Ship);
    if (!(free > 0)) break;
    taken[item] = std::clamp(std::floor(PlanetStock(p, item)), 0.0, free);
    PlanetStock(p, item) -= taken[item];
    ShipAmount(g.Ship, item) += taken[item];
    cargo_taken.push_back(item);
  }
  WriteMove(g, g.CurrentPlanet, p, g.Ship, false);
  PrintLineAfterBlank(io, "Taking:");
  PrintLineAfterBlank(io, ItemLabel(kItemFighters) + NumberText(taken[kItemFighters]));
  PrintLine(io, ItemLabel(kItemMissiles) + NumberText(taken[kItemMissiles]));
  PrintLine(io, ItemLabel(kItemMines) + NumberText(taken[kItemMines]));
  for (int item : cargo_taken) PrintLine(io, ItemLabel(item) + NumberText(taken[item]));
  return Then::kDisplay;
}

// The answer is how many units shall be on the planet; the rest is on board.
Then GroundForces(Game& g) {
  Session& io = g.io;
  PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  LoadPlayer(g);
  const double on_planet = p.GroundForces;
  const double on_board = g.Ship.GroundForces;
  io.Fore = 6;
  PrintBlank(io);
  Prompt(io, "How many ground force units do you want on the planet?" + NumberText(on_planet + on_board) +
                 " Available ->");
  const std::string answer = ReadNumberText(io);
  std::optional<double> value = NumberAnswer(answer);
  if (!value) return Then::kDisplay;
  const double n = std::floor(*value);
  const double left = on_board - n + on_planet;
  if (n < 0 || left < 0) {
    Alert(io, "Insuficient forces!");
    return Then::kDisplay;
  }
  p.GroundForces = n;
  p.Owner = n != 0 ? g.PlayerRec : 0;
  g.Ship.GroundForces = std::floor(left);
  WriteMove(g, g.CurrentPlanet, p, g.Ship, n > on_planet);
  if (n != 0) {
    PrintBlank(io);
    io.Bright = 1;
    io.Blink = 1;
    PrintLine(io, "Ground force strength now at" + NumberText(n) + " units!");
    PlayTune(io, 4);
  }
  return Then::kDisplay;
}

// Stores all cargo; a store above ten days of a production raises it to a
// tenth of the store plus one. Returns whether a production rose.
bool TransferCargo(Game& g) {
  Session& io = g.io;
  // The growth until now is written with the transfer.
  LoadPlayer(g);
  PlanetRecord p = PlanetAsOfNow(g, g.CurrentPlanet);
  const double sum = p.Production[0] + p.Production[1] + p.Production[2];
  // What rose is told once the transfer is written.
  HeldReport out;
  out.Blank().Then([](Session& s) { Prompt(s, "Transferring cargo increased productivity by: "); });
  static const char* const kNames[3] = {" Ore:", " Organics:", " Equipment:"};
  bool increased = false;
  double new_sum = sum;
  PlanetRecord after = p;
  PlayerRecord ship = g.Ship;
  for (size_t i = 0; i < 3; ++i) {
    const double moved = std::max(0.0, ship.Cargo[i]);
    const double total = p.Stock[i] + moved;
    // Growth has just made the store ten times the production; only in the
    // single-precision rounding of that tenth can an untouched store seem
    // more, which must raise nothing.
    if (moved > 0 && total > 10 * p.Production[i]) {
      const double raised = std::floor(total / 10) + 1;
      // The rise as the planet display shows it (whole parts): every raise
      // stored is told.
      const double gain = raised - std::floor(p.Production[i]);
      if (gain > 0) {
        new_sum += raised - p.Production[i];
        if (!increased) out.Blank();
        increased = true;
        out.Line(kNames[i] + NumberText(gain));
      }
      after.Production[i] = raised;
    }
    after.Stock[i] = total;
    ship.Cargo[i] -= moved;
  }
  // The daily fighters, missiles and mines follow the sum of the productions.
  auto rise = [&](double per) { return std::floor(new_sum / per) - std::floor(sum / per); };
  if (double d = rise(3); d != 0) out.Line(" Fighters:" + NumberText(d));
  if (double d = rise(1000); d != 0) out.Line(" Missiles:" + NumberText(d));
  if (double d = rise(2500); d != 0) out.Line(" Mines:" + NumberText(d));
  if (!increased) {
    out.Line("Nothing");
    out.Blank().Line("To increase productivity, transfer cargo to the planet until the amount");
    out.Line("stored in the wharehouses is 10 times or more the daily production.");
  }
  out.Blank();
  WriteMove(g, g.CurrentPlanet, after, ship, true);
  out.Tell(io);
  Prompt(io, "Cargo transferred");
  PrintLine(io, increased ? " and productivity increased!" : "!");
  return increased;
}

// Missiles or mines: all the ship carries.
void TransferAll(Game& g, int item, const char* done) {
  Session& io = g.io;
  LoadPlayer(g);
  PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  const double moved = std::max(0.0, ShipAmount(g.Ship, item));
  ShipAmount(g.Ship, item) -= moved;
  PlanetStock(p, item) += moved;
  WriteMove(g, g.CurrentPlanet, p, g.Ship, true);
  PrintBlank(io);
  io.Blink = 1;
  PrintLine(io, done);
}

// Fighters: as many as the player says (not rounded). Returns whether any
// answer was accepted.
bool TransferFighters(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  PrintBlank(io);
  Prompt(io, "You have" + NumberText(g.Ship.Fighters) + " fighters. Transfer how many -=>");
  std::optional<double> value = NumberAnswer(ReadNumberText(io));
  if (!value || *value > g.Ship.Fighters || *value < 0) return false;
  PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  g.Ship.Fighters -= *value;
  p.Fighters += *value;
  WriteMove(g, g.CurrentPlanet, p, g.Ship, true);
  PrintBlank(io);
  io.Blink = 1;
  PrintLine(io, "Fighters Transferred!");
  return true;
}

Then Transfer(Game& g) {
  Session& io = g.io;
  PrintLineAfterBlank(io, "<Transfer items to planet>");
  PrintLineAfterBlank(io, "Transfer which item?");
  PrintLineAfterBlank(io, "[C] Cargo (Increases Productivity)");
  PrintLine(io, "[S] Missiles");
  PrintLine(io, "[F] Fighters");
  PrintLine(io, "[M] Mines");
  PrintBlank(io);
  Prompt(io, "-=>");
  const std::string answer = ReadLineUpper(io);
  const size_t at = answer.empty() ? std::string_view::npos : std::string_view("CSFM").find(answer);
  if (at == std::string_view::npos) return Then::kDisplay;
  bool increased = false;
  switch ("CSFM"[at]) {
    case 'C':
      increased = TransferCargo(g);
      break;
    case 'S':
      TransferAll(g, kItemMissiles, "Missiles Transferred!");
      break;
    case 'F':
      if (!TransferFighters(g)) return Then::kDisplay;
      break;
    default:
      TransferAll(g, kItemMines, "Mines Transferred!");
      break;
  }
  // The display that follows brings the planet up to date.
  LoadPlayer(g);
  PlayTune(io, increased ? 1 : 4);
  return Then::kDisplay;
}

// The answer is the balance the account shall hold; the difference moves
// between the ship's credits and the bank.
Then Bank(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  PlanetRecord p = ReadPlanet(g, g.CurrentPlanet);
  const double balance = p.Bank;
  io.Fore = 6;
  PrintLineAfterBlank(io, "Welcome to the intergalactic bank of " + p.Name + "!");
  PrintBlank(io);
  Prompt(io, "How many credits do you want in the account?" + NumberText(balance + g.Credits) + " Available ->");
  std::optional<double> value = NumberAnswer(ReadNumberText(io));
  if (!value) return Then::kDisplay;
  const double n = std::floor(*value);
  if (n < 0) {
    Alert(io, "We are a SAVINGS not a LOAN institution!");
    return Then::kDisplay;
  }
  if (balance - n + g.Credits < 0) {
    Alert(io, "You don't have that many Credits!");
    return Then::kDisplay;
  }
  p.Bank = n;
  g.Ship.Credits += balance - n;
  WriteMove(g, g.CurrentPlanet, p, g.Ship, n > balance);
  std::string text = n > 0 ? "You have" + NumberText(n) + " credits on deposit at 5% interest. " : "";
  PrintLineAfterBlank(io, text + "Have a nice day!");
  PlayTune(io, 4);
  return Then::kDisplay;
}

}  // namespace

void WriteMove(Game& g, int planet_rec, const PlanetRecord& planet, const PlayerRecord& ship, bool ship_gives) {
  // One transfer: the ship and the planet are written together.
  RecordTransaction move(g.data());
  if (ship_gives) WriteShip(g, ship);
  WritePlanet(g, planet_rec, planet);
  if (!ship_gives) WriteShip(g, ship);
  move.Commit();
}

Next PlanetMenu(Game& g) {
  Session& io = g.io;
  Then then = Then::kDisplay;
  for (;;) {
    // Another node may have captured, destroyed or moved the planet.
    if (!StillLanded(g)) return Next::kArrive;
    if (then == Then::kDisplay) ShowPlanet(g, g.Sector);
    then = Then::kMenu;
    io.LineCount = 0;
    LoadPlayer(g);
    PrintLineAfterBlank(io, "You have" + NumberText(FreeHolds(g.Ship)) + " free cargo holds.");
    PrintBlank(io);
    io.Fore = 6;
    Prompt(io, "Planet command (?=help) [A] ?");
    const std::string answer = ReadLineUpper(io);
    if (!StillLanded(g)) return Next::kArrive;
    // Each option is a decision of its own, begun when it is chosen; a
    // refused one shows the planet as it stands and asks again.
    auto decided = [&](auto option) { return Decide(g, option).value_or(Then::kDisplay); };
    if (answer.empty() || answer[0] == 'A') {
      then = decided([&] { return TakeAll(g); });
      continue;
    }
    if (answer == "I") {
      ShowShipInfo(g);
      continue;
    }
    if (answer == "N") {
      if (!Decide(g, [&] { NamePlanet(g); })) then = Then::kDisplay;
      continue;
    }
    if (answer == "S") {
      ShowSector(g, g.Warps, true);
      continue;
    }
    if (answer == "Q") {
      QuitGame(g);
      continue;
    }
    const size_t at = kPositionCommands.find(answer);
    if (at == std::string_view::npos) {
      if (answer == "?") {
        ShowHelp(io);
      } else {
        Alert(io, "Invalid command.");
      }
      continue;
    }
    const char command = kPositionCommands[at];
    switch (command) {
      case 'R':
        return LaunchRobot(g);
      case 'F':
        then = decided([&] { return GroundForces(g); });
        break;
      case '!': {
        std::optional<std::optional<Next>> next = Decide(g, [&] { return PlanetThrusters(g); });
        if (!next) then = Then::kDisplay;
        else if (*next) return **next;
        break;
      }
      case 'M':
        return Move(g);
      case 'P':
        return Dock(g);
      case 'C':
        return Computer(g);
      case 'L':
        return Next::kArrive;
      case 'T':
        then = decided([&] { return Transfer(g); });
        break;
      case 'B':
        then = decided([&] { return Bank(g); });
        break;
      case 'A':
        then = decided([&] { return TakeAll(g); });
        break;
      case 'D':
        then = Then::kDisplay;
        break;
      default:  // 1 to 6
        then = decided([&] { return TakeItem(g, command - '0'); });
        break;
    }
  }
}

}  // namespace kt
