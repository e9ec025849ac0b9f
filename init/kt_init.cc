/*
 * Creates a new game once the sysop agrees. It refuses a folder it cannot write, takes the game
 * lock, shows the banner and what would be lost, asks to continue and backs up any old game. It
 * then builds the whole game in memory before putting it in place. Record 1 gets the default
 * settings and the scoreboard path, records 2 to 51 become free players, and the universe
 * generator fills the rest while InitProgress reports on the same console. One SingleRandom,
 * reseeded from the time of day, feeds both the headquarters draw and the generator.
 */
#include "init/kt_init.h"

#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "gamedata/folder_checks.h"
#include "gamedata/game_lock.h"
#include "gamedata/text.h"
#include "init/console.h"
#include "init/init_progress.h"
#include "init/new_game_files.h"
#include "init/old_game_backup.h"
#include "init/single_random.h"
#include "init/universe.h"
#include "init/warp_table.h"

namespace kt {

namespace {

// Stored in record 1's file stamp field; KTREINIT writes the same value.
constexpr int kFileStampValue = 6324;
constexpr int kDefaultStartFighters = 25;
constexpr int kDefaultStartCredits = 1005;
constexpr int kDefaultStartHolds = 10;
constexpr int kDefaultDeleteAfterDays = 14;
constexpr int kDefaultTurnsPerDay = 500;
constexpr int kDefaultLotteryPlays = 3;
constexpr int kDefaultGenesisPorts = 200;
constexpr int kDefaultMaxHolds = 1000;

// Strips blanks and tabs from both ends. A line of only blanks gives an empty string, so "  y "
// becomes "y" and "   " counts as no answer.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

void Banner(PlainConsole& c) {
  c.Line();
  c.Line("            Korvex Trader Initialization Program");
  c.Line("                     By Brelmont");
  c.Line();
  c.Line("This program will initialize Korvex Trader. You must run this program at");
  c.Line("least once when you start up the game. If this program is run on an");
  c.Line("existing game, the old game will be wiped out and be replaced by a new one.");
  c.Line();
}

// Record 1 with the default settings, shown as they are set.
void DefaultSettings(InitState& state, SingleRandom& rnd, PlainConsole& c, Record& config) {
  using namespace config_field;
  const Date today = state.clock.Today();
  const int year = today.year % 100;
  SetNumber(config, kFileStamp, kFileStampValue);
  SetNumber(config, kStartYear, year);
  c.Line();
  c.Line("Starting year:" + NumberText(year));

  c.Line("Starting player info:");
  // Each row is stored and shown from one value, so the screen always matches record 1.
  const struct {
    const char* text;
    int offset;
    int value;
  } kStarts[] = {
      {"  # of fighters at start:", kStartFighters, kDefaultStartFighters},
      {"  # of credits at start:", kStartCredits, kDefaultStartCredits},
      {"  # of cargo holds at start:", kStartHolds, kDefaultStartHolds},
      {"  # of days inactivity until an dead player is deleted:", kDeleteAfterDays, kDefaultDeleteAfterDays},
  };
  for (const auto& s : kStarts) {
    SetNumber(config, s.offset, s.value);
    c.Line(s.text + NumberText(s.value));
  }

  SetNumber(config, kLastMaintenanceDay, DayNumber(year, today) - 1);
  c.Line("  Last day maintenance run: Yesterday");
  c.Line("  # of turns per day:" + NumberText(kDefaultTurnsPerDay));
  c.Line("  # of times per day a user may play the lottery:" + NumberText(kDefaultLotteryPlays));
  SetNumber(config, kTurnsPerDay, kDefaultTurnsPerDay);
  SetNumber(config, kLotteryPlays, kDefaultLotteryPlays);

  // Drawn from the same SingleRandom that later builds the universe, so this draw comes first in
  // its sequence.
  const int hq = DrawHeadquarters(rnd);
  SetNumber(config, kXannorHQ, hq);
  c.Line("  Xannor Headquarters placed in sector:" + NumberAlone(hq));

  c.Line("  Ports needed to initiate Genesis:" + NumberText(kDefaultGenesisPorts));
  SetNumber(config, kGenesisPorts, kDefaultGenesisPorts);
  SetNumber(config, kMaxHolds, kDefaultMaxHolds);
  c.Line("  Maximum Cargo holds set to:" + NumberAlone(kDefaultMaxHolds));
  c.Line("  Local screen on with remote callers: On");
  c.Line();
  SetNumber(config, kLocalEcho, -1);
}

// The one setting that cannot be guessed: where the scoreboard bulletin goes.
void AskScoreboard(std::istream& in, std::ostream& out, PlainConsole& c, Record& config) {
  c.Line("If at any time you wish to change these settings, run KTCONFIG.");
  c.Line();
  c.Line("Please input filename for the Scoreboard Bulletin.");
  c.Line("Include FULL PATH and NAME of file! ([ENTER] for KTSCORE.ASC) : ");
  std::string path;
  // Asks until the path fits the text field. An empty answer, which is also what the end of input
  // reads as, takes the default name.
  while (true) {
    c.Print("-=> ");
    path = AskLine(in, out);
    if (path.empty()) path = kDefaultBulletinName;
    // A longer path would be stored cut, and the bulletin written elsewhere.
    if (path.size() <= static_cast<size_t>(kTextFieldSize)) break;
    c.Line("Too long! 41 chars max!!");
  }
  SetText(config, path);
  SetNumber(config, config_field::kScoreboardPathLength, static_cast<double>(path.size()));
  c.Line();
}

void MakeFreePlayers(NewGame& game, PlainConsole& c) {
  c.Line();
  c.Line("Generating Player Records for" + NumberAlone(kInitPlayers) + "Players.");
  Record free_player;
  SetText(free_player, "");
  // Records 2 to kInitPlayers + 1 (51) each get a record whose text is empty. This is the same
  // last record that RunKtInit stores as kLastPlayerRec.
  for (int r = 2; r <= kInitPlayers + 1; ++r) game.At(r) = free_player;
}

void Closing(PlainConsole& c) {
  c.Line();
  c.Line("Initialization completed sucessfully!");
  c.Line();
  c.Line("Be SURE to run KTMAINT.EXE at LEAST ONCE before playing for the first time!");
  c.Line();
  c.Line("Also, run KTCONFIG and change the default OPTIONS if you wish!");
  c.Line();
  c.Bell();
  c.Line("<KT-INIT Normal Termination>");
  c.Bell();
}

}  // namespace

std::string AskLine(std::istream& in, std::ostream& out) {
  // The prompt is flushed before reading, so it is seen even when the output goes to a pipe or
  // file.
  out << "? " << std::flush;
  std::string line;
  // A failed read or the end of input returns empty. Both callers here treat that as no answer or
  // as the default.
  if (!std::getline(in, line)) return "";
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Trimmed(line);
}

int RunKtInit(InitState& state, std::istream& in, std::ostream& out) {
  if (std::optional<std::string> refusal = UnwritableGameFiles("KT-INIT")) {
    out << *refusal << " Nothing was changed.\n" << std::flush;
    return 1;
  }
  // A new universe is never made under a running game or maintenance run.
  // In a folder without a game the locks are taken only once the sysop said
  // yes, so that a no leaves the folder as it was.
  const bool over_a_game = FolderHoldsGame();
  std::optional<GameLock> lock;
  // Stores the lock in the outer optional, which keeps it for the rest of the run. On failure it
  // prints the refusal and returns false.
  auto take_game = [&] {
    lock = GameLock::TryTake(".");
    if (!lock)
      out << "The game is in use right now (a caller or the maintenance run). Nothing was changed; please try "
             "again later.\n"
          << std::flush;
    return lock.has_value();
  };
  if (over_a_game && !take_game()) return 1;
  // Reseeded before any draw, so each run's universe follows from the time of day it started.
  state.random.Reseed(state.clock.SecondsSinceMidnight());
  SingleRandom rnd(state.random);
  PlainConsole console(out, state.terminal);

  Banner(console);
  if (over_a_game) {
    for (const std::string& line : WhatWillBeLostLines()) console.Line(line);
    console.Line();
  }
  console.Print("Continue (Y/N)? ");
  const std::string answer = AskLine(in, out);
  // Any other answer, empty or end of input included, ends with status 0. In a folder without a
  // game, no lock has been taken at that point.
  if (answer != "Y" && answer != "y") return 0;
  if (!over_a_game && !take_game()) return 1;
  if (over_a_game) {
    const std::string folder = BackUpOldGame(state.clock.Today(), state.clock.SecondsSinceMidnight());
    console.Line();
    console.Line(BackedUpLine(folder));
  }

  // The new game is built in memory; the old one stays the game until the
  // new one is put in place whole.
  console.Line();
  console.Line("Creating main data file: KTDATA.DAT");
  NewGame game;
  Record config;
  DefaultSettings(state, rnd, console, config);
  AskScoreboard(in, out, console, config);
  // kInitPlayers + 1 is 51, the last of the free player records made below.
  SetNumber(config, config_field::kLastPlayerRec, kInitPlayers + 1);
  game.At(1) = config;
  MakeFreePlayers(game, console);

  InitProgress progress(console);
  GenerateUniverse(game, rnd, state.clock, progress);
  // A sysop who stopped reading (the output closed: a pager quit, a pipe
  // cut) keeps the old game.
  if (!out.flush()) throw OutputClosedError();
  // Only reached with the output still open. Main ignores SIGPIPE, so a closed pipe fails the
  // flush rather than ending the process.
  PutNewGameInPlace(game);
  Closing(console);
  return 0;
}

}  // namespace kt
