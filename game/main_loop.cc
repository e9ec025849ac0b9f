/*
 * Runs the command loop: each pass performs one re-entry step (an arrival, the sector display or
 * the main prompt) under the main error trap, and that step hands back the next one. MainPrompt
 * reads one line, begins a decision and dispatches on it. A stale-record refusal is caught here
 * and sends the caller back to the question that chose the command.
 */
#include "game/main_loop.h"

#include <string>

#include "door/error_trap.h"
#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/call.h"
#include "game/combat/fighters_mines.h"
#include "game/combat/missiles.h"
#include "game/combat/ship_attack.h"
#include "game/computer/computer.h"
#include "game/decision.h"
#include "game/game.h"
#include "game/planets/genesis.h"
#include "game/planets/landing.h"
#include "game/play/login.h"
#include "game/play/movement.h"
#include "game/play/other_nodes.h"
#include "game/play/presence.h"
#include "game/commerce/port_ownership.h"
#include "game/commerce/port_trading.h"
#include "game/play/sector_display.h"
#include "game/teams/team_menu.h"

namespace kt {

namespace {

// The commands tested on the first character, in the order they are tried.
Next Dispatch(Game& g, const std::string& answer) {
  Session& io = g.io;
  // N and S must be the whole answer, because the first-letter switch has no N or S case. An
  // answer like "SX" therefore falls through to "Invalid command."
  if (answer == "N") {
    ToggleSound(io);
    return Next::kRedisplaySector;
  }
  if (answer == "S") {
    ShowSector(g, g.Warps, true);
    return Next::kRedisplaySector;
  }
  // Caught before answer[0] is read, since an empty answer has no first character.
  if (answer.empty()) {
    PrintLineAfterBlank(io, "<Display>");
    return Next::kRedisplaySector;
  }
  switch (answer[0]) {
    case '!':
      return LaunchMissiles(g);
    case 'R':
      return LaunchRobot(g);
    case 'A':
      return AttackShip(g);
    case 'F':
      return DropTakeFighters(g);
    case 'D':
      LayMines(g);
      return Next::kRedisplaySector;
    case 'C':
      return Computer(g);
    case 'L':
      return Land(g);
    case 'M':
      return Move(g);
    case 'P':
      return Dock(g);
    case 'B':
      return BuyPort(g);
    case 'G':
      return Genesis(g);
    case '$':
      PortTreasuries(g, true);
      return Next::kRedisplaySector;
    case 'T':
      TeamMenu(g);
      return Next::kMainPrompt;
    case 'Q':
      QuitGame(g);
      return Next::kMainPrompt;
    case 'I':
      ShowShipInfo(g);
      return Next::kMainPrompt;
    case 'V':
      ShowCredits(g);
      return Next::kMainPrompt;
    case 'W':
      WhoIsInTheGame(g);
      return Next::kMainPrompt;
    case 'Z':
      PrintLine(io, "<Instructions>");
      OfferInstructions(g);
      return Next::kMainPrompt;
    case '?':
      ShowHelp(g);
      return Next::kMainPrompt;
    default:
      Alert(io, "Invalid command.");
      return Next::kMainPrompt;
  }
}

}  // namespace

Next MainPrompt(Game& g) {
  Session& io = g.io;
  io.LineCount = 0;
  LoadPlayer(g);
  ShowNodeNotices(g);
  io.Fore = 2;
  PrintBlank(io);
  Prompt(io, "Main Command (?=Help)? ");
  // AtMainPrompt is true only while the read waits. The catch clears it before rethrowing, so an
  // ended call never leaves it set.
  g.AtMainPrompt = true;
  std::string answer;
  try {
    answer = ReadLineUpper(io);
  } catch (...) {
    g.AtMainPrompt = false;
    throw;
  }
  g.AtMainPrompt = false;
  // The command is the next decision; other nodes may have acted on this
  // ship while the caller chose.
  BeginDecision(g);
  // The record is read again after BeginDecision, so the command works from the record as it
  // stands when its decision begins, not as it was when the prompt appeared.
  LoadPlayer(g);
  return Dispatch(g, answer);
}

void RunMainLoop(Game& g, Next start) {
  Next next = start;
  for (;;) {
    // after defaults to the same step. If the trap cuts the step short before after is assigned,
    // the step is repeated, unless the trap asks for an arrival.
    Next after = next;
    StepResult result = RunUnderMainTrap(g.io, [&] {
      try {
        switch (next) {
          case Next::kArrive:
            // An arrival is a decision of its own, since it reads and may change records without
            // any answer having begun one.
            BeginDecision(g);
            after = Arrive(g);
            break;
          case Next::kRedisplaySector:
            ShowSector(g, g.Warps, false);
            after = Next::kMainPrompt;
            break;
          case Next::kMainPrompt:
            after = MainPrompt(g);
            break;
        }
      } catch (const StaleRecordError&) {
        // Another node changed what this command was decided on, after the
        // command's own checks: it is dropped whole, and the caller is back
        // at the question that chose it (an arrival's checks run again: the
        // fighters of a defended sector are never passed by a refusal).
        TellRefusal(g);
        // For example, a refusal during kArrive runs kArrive again, while a refusal during
        // kRedisplaySector or kMainPrompt goes to the main prompt.
        after = next == Next::kArrive ? Next::kArrive : Next::kMainPrompt;
      }
    });
    next = result == StepResult::kArrive ? Next::kArrive : after;
  }
}

void QuitGame(Game& g) {
  Session& io = g.io;
  io.Fore = 7;
  PrintLine(io, "<Quit>");
  // LeaveGame runs only on Y; any other answer returns to the main prompt.
  if (AskYesNo(io, "Are you sure (Y/N)? ") == "Y") LeaveGame(g);
}

void ShowHelp(Game& g) {
  Session& io = g.io;
  io.Fore = 6;
  PrintLineAfterBlank(io, "<Help>");
  PrintBlank(io);
  const std::pair<const char*, const char*> rows[] = {
      {"[ENTER] - Re-display sector", "$ - Take Credits from your ports"},
      {"! - Launch a Cruise Missile", "A - <A>ttack a player's ship"},
      {"B - <B>uy a Port", "C - Ship's <C>omputer"},
      {"D - <D>rop a Sector mine", "F - Take or leave <F>ighters"},
      {"G - Initiate <G>enesis", "I - <I>nfo on your ship"},
      {"L - <L>and on or create a planet", "M - <M>ove to another sector"},
      {"N - <N>oises On/Off", "P - Dock at a <P>ort (and trade)"},
      {"R - Launch a Sensor <R>obot", "Q - <Q>uit game"},
      {"S - <S>ensors", "T - <T>eam menu"},
      {"V - <V>ersion Info", "W - <W>ho is in the game"},
      {"Z - Instructions", ""},
  };
  // Each row is a 40-column left field followed by the right text as an uncounted line, which
  // gives two help columns.
  for (auto [left, right] : rows) {
    PrintField(io, 40, left);
    SendLine(io, right);
  }
  PrintLineAfterBlank(io, "String commands by seperating them with a semicolons (;).");
  PrintLine(io, "To place a 'hit enter' in a string, use an extra ';'.");
  PrintLine(io, "Save a command string by placing a '/' at the end.");
  PrintLine(io, "Then hit Control-R to [R]eplay the saved command.");
}

}  // namespace kt
