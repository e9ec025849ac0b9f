#pragma once
// Everything a scripted caller of the load test knows of the game's
// questions, in one place: which question the door waits at (from the line
// it last printed), and a random but legal answer to it.

#include <map>
#include <random>
#include <string>
#include <string_view>

namespace kt::testing {

enum class Question {
  kNone,  // the line is not a question the script knows
  kMainPrompt,
  kAlias,
  kAliasOk,
  kInstructions,
  kQuitSure,
  kMore,
  kHitEnter,
  kMoveTo,
  kAutopilot,
  kTradeHolds,
  kEarthItem,
  kEarthBuy,  // "Buy how many <item>? [0]"
  kCloakDays,
  kLottery,
  kYesDefault,  // a yes/no question whose safe answer is yes
  kNoDefault,   // a yes/no question whose safe answer is no
  kSectorFighters,
  kDropMines,
  kAttackShip,
  kFightersToUse,
  kEncounter,
  kOffer,
  kBuyPlanet,
  kPlanetName,
  kPlanetMenu,
  kPlanetAmount,
  kPlanetTransfer,  // which item to transfer to the planet
  kTeamMenu,
  kTeamName,
  kTeamPassword,
  kTeamJoin,
  kComputer,
  kRadioTo,
  kRadioLine,
  kLaunchSector,
  kSendHowMany,
};

// The question the door waits at when `last_line` (the text after the last
// line end of its output, colour codes taken out) is what it printed last.
Question QuestionAt(std::string_view last_line);

// The goods the Earth shop asks a count of, named as its question names them
// ("holds", "fighters", "sensor robots", ...); "" for any other line.
std::string EarthItemAsked(std::string_view last_line);

// Whether the door, with `output` printed, pauses until a key comes (or some
// seconds pass); kEndPause ends the pause and is ignored by the question
// after it.
bool PausedForAKey(std::string_view output);
constexpr const char* kEndPause = "\b";

// The texts a door prints when it turns a caller away at the door.
bool RefusedAtTheDoor(std::string_view output);

// A main-prompt command drawn from the weighted mix of the load test.
std::string DrawCommand(std::mt19937& random);

// What one caller remembers between questions of one call.
struct CallerMemory {
  std::string warps;           // the last "Warps lead to:" line, numbers only
  int earth_items = 0;         // items bought on this visit to Earth's shop
  int team_answers = 0;        // answers given in this visit to the team menu
  int computer_answers = 0;    // answers given in this visit to the computer
  int planet_answers = 0;      // answers given in this visit to a planet
  int radio_lines = 0;         // lines of the radio message being written
  bool quitting = false;       // the caller means to leave the game
  std::map<std::string, long long> asked_at_earth;  // counts asked per item
  long long planets_named = 0;  // names given to new planets (each may have made one)
};

// The keys (with the Enter) that answer `q`, drawn at random within what the
// game allows; `last_line` is the question's line, `output` what the call
// printed since the previous answer (for the warps and the menus shown).
std::string AnswerTo(Question q, std::string_view last_line, std::string_view output, CallerMemory& memory,
                     std::mt19937& random);

}  // namespace kt::testing
