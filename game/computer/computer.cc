/*
 * Runs the ship's computer prompt. Each answer is cut to its first two characters and matched
 * first against the exact commands, then by its position in kPositionItems. Report and finder
 * items return to the prompt. The missile, robot, land, move and dock letters, and item 1, return
 * their Next so the main loop picks up from there. The player record is reloaded before every
 * prompt.
 */
#include "game/computer/computer.h"

#include <string>
#include <string_view>
#include <utility>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "door/text_display.h"
#include "game/combat/missiles.h"
#include "game/computer/computer_reports.h"
#include "game/game.h"
#include "game/main_loop.h"
#include "game/planets/landing.h"
#include "game/play/movement.h"
#include "game/play/navigation.h"
#include "game/commerce/port_ownership.h"
#include "game/commerce/port_trading.h"
#include "game/teams/league.h"
#include "game/teams/radio_send.h"
#include "game/teams/rankings.h"
#include "game/play/sector_display.h"

namespace kt {

namespace {

// The items found by their position in this string (after the exact answers).
constexpr std::string_view kPositionItems = "!RLMP?123459";

// Shown on entering the computer and again after the C command.
void SwitchOn(Game& g) {
  g.io.Fore = 1;
  PrintLineAfterBlank(g.io, "<Computer activated>");
  PlayTune(g.io, 4);
}

void ShowComputerMenu(Game& g) {
  Session& io = g.io;
  io.LineCount = 0;
  PrintLineAfterBlank(io, " Computer commands:");
  PrintBlank(io);
  const std::pair<const char*, const char*> rows[] = {
      {" 1) Exit Computer", " 2) Port Report"},
      {" 3) Autopilot", " 4) Rank Teams & Players"},
      {" 5) Send Radio Message", " 6) Radio Message Log"},
      {" 7) Complete Port Report", " 8) Galactic Newspaper"},
      {" 9) Planet Report", "10) Path Finder"},
      {"11) Fighter Finder (Yours)", "12) Port(s) Treasury Report"},
      {"13) Planet Finder (Yours)", "14) Find Nearest Ports"},
  };
  // Fourteen items are shown in two columns, the left one padded to 40; item 15 gets a line of its
  // own and 16 appears only in a league.
  for (auto [left, right] : rows) {
    PrintField(io, 40, left);
    PrintLine(io, right);
  }
  PrintLine(io, "15) Set Autopilot Sector(s) to Avoid");
  if (InLeague()) PrintLine(io, "16) League standings");
}

void DoesNotCompute(Game& g) { Alert(g.io, "Does not compute"); }

}  // namespace

Next Computer(Game& g) {
  Session& io = g.io;
  SwitchOn(g);
  for (;;) {
    LoadPlayer(g);
    PrintBlank(io);
    Prompt(io, "Computer command (?=help)? ");
    const std::string typed = ReadLineUpper(io);
    // An empty answer asks for the help; the command is its first two characters.
    const std::string answer = typed.empty() ? std::string("?") : typed.substr(0, 2);

    if (answer == "I") {
      ShowShipInfo(g);
    } else if (answer == "$") {
      PortTreasuries(g, true);
    } else if (answer == "S") {
      ShowSector(g, g.Warps, true);
    } else if (answer == "Q") {
      QuitGame(g);
    } else if (answer == "10") {
      PathFinder(g);
    } else if (answer == "11") {
      FighterFinder(g);
    } else if (answer == "12") {
      PortTreasuries(g, false);
    } else if (answer == "13") {
      PlanetFinder(g);
    } else if (answer == "14") {
      NearestPorts(g);
    } else if (answer == "15") {
      EditAvoidList(g);
    } else if (answer == "16" && InLeague()) {
      ShowLeagueStandings(g);
    } else if (size_t at = kPositionItems.find(answer); at != std::string_view::npos) {
      switch (kPositionItems[at]) {
        case '!':
          return LaunchMissiles(g);
        case 'R':
          return LaunchRobot(g);
        case 'L':
          return Land(g);
        case 'M':
          return Move(g);
        case 'P':
          return Dock(g);
        case '?':
          ShowComputerMenu(g);
          break;
        case '1':
          PrintLineAfterBlank(io, "<Computer deactivated>");
          return Next::kArrive;
        case '2':
          PortReport(g);
          break;
        case '3':
          Autopilot(g);
          break;
        case '4':
          ShowRankings(g);
          break;
        case '9':
          PlanetReport(g);
          break;
        case '5':
          SendRadioMessage(g);
          break;
        default:
          DoesNotCompute(g);
          break;
      }
    } else if (answer == "6") {
      RadioMessageLog(g);
    } else if (answer == "7") {
      CompletePortReport(g);
    } else if (answer == "8") {
      ReadNewspaper(g);
    } else if (answer == "C") {
      PrintLineAfterBlank(io, "Don't BREAK the 'ON' button!");
      SwitchOn(g);
    } else {
      DoesNotCompute(g);
    }
  }
}

}  // namespace kt
