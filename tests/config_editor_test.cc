/*
 * Drives the configuration editor through RunConfigEditor, feeding its keys from a string and
 * catching its screen in another. Each fixture test starts from the small game of
 * config_editor_game.h, rebuilt in a fresh temporary directory. A test runs the editor one or more
 * times, then reads record 1 or a sector record straight from the data file to check what was
 * stored. It also searches the last run's screen for prompts, refusals and the redrawn menu. A
 * last test runs with no usable game to check the refusal and what is left on disk.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "config/config_editor.h"
#include "gamedata/game_lock.h"
#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "tests/config_editor_game.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using namespace config_field;
using testing::kTestHeadquarters;
using testing::ScopedTempDir;

const Date kToday{2026, 3, 10};
// Today's day number counted from base year 26, the base the test game stores; the fixture writes
// one less, so the first menu reads Yesterday.
const int kTodayNumber = DayNumber(26, kToday);

struct EditorFixture : ::testing::Test {
  ScopedTempDir dir;
  FixedClock clock{kToday, 12 * 3600};
  std::string output;

  // dir is built before this body runs, so the game is written into the directory it has just made
  // current.
  EditorFixture() { testing::WriteEditorTestGame(26, kTodayNumber - 1); }

  // Each run gets a new state and new streams, so only the data file carries over between runs;
  // output holds the latest run's screen alone.
  int Run(const std::string& keys) {
    ConfigEditorState state(clock);
    std::istringstream in(keys);
    std::ostringstream out;
    const int status = RunConfigEditor(state, in, out);
    output = out.str();
    return status;
  }
  // Each helper opens the data file anew, so it sees what the last run wrote.
  double Setting(int offset) { return OpenDataFile().GetNumber(1, offset); }
  void SetSetting(int offset, double value) { OpenDataFile().SetNumber(1, offset, value); }
  SectorRecord Sector(int s) { return DecodeSector(OpenDataFile().ReadRecord(51 + s)); }
  void SetSector(int s, int offset, double value) { OpenDataFile().SetNumber(51 + s, offset, value); }
  // The menu shown after the last command.
  std::string LastMenu() { return output.substr(output.rfind("Korvex Trader Configuration Program")); }
  bool Shows(const std::string& text) { return output.find(text) != std::string::npos; }
};

// Must match byte for byte: Yesterday comes from the fixture's day, On from kLocalEcho −1, and
// some lines end in a space while others do not.
const std::string kFirstMenu =
    "Korvex Trader Configuration Program\n"
    "By Brelmont\n"
    "\n"
    "Version 1.5 -=- 05/21/91\n"
    "\n"
    "<A> Maximum Number of Holds:  1000\n"
    "<B> Turns per day: 500 \n"
    "<C> Initial fighters: 25 \n"
    "<D> Initial credits: 1005 \n"
    "<E> Initial cargo holds: 10 \n"
    "<F> Days until a dead player is deleted: 14 \n"
    "<G> Last day maintenance ran: Yesterday\n"
    "<H> Xannor Headquarters is in: 500 \n"
    "<I> Scoreboard File Path\\Name: KTSCORE.ASC\n"
    "<J> Local Screen With Remote Callers: On\n"
    "<K> Maximum Lottery Plays Per Day : 3 \n"
    "<L> Ports needed to initiate Genesis: 200\n"
    "\n"
    "<X> Exit Program\n"
    "\n"
    "Command: ";

TEST_F(EditorFixture, ShowsTheMenuAndEndsWithX) {
  EXPECT_EQ(0, Run("X"));
  EXPECT_EQ(kFirstMenu + "X\n\n-=* End of Run *=-\n", output);
}

TEST_F(EditorFixture, OtherKeysRedrawTheMenuAndLowerCaseCounts) {
  EXPECT_EQ(0, Run("Zmx"));
  // Z and M are not commands: each is echoed in upper case and the menu is drawn again, and
  // lower-case x still exits.
  EXPECT_EQ(kFirstMenu + "Z\n\n" + kFirstMenu + "M\n\n" + kFirstMenu + "X\n\n-=* End of Run *=-\n", output);
}

TEST_F(EditorFixture, EndOfInputEndsTheRun) {
  EXPECT_EQ(0, Run("B"));
  // Input ends at the B prompt, so the menu is drawn once more, the run returns 0 and nothing is
  // stored.
  EXPECT_EQ(kFirstMenu + "B\n\nTurns allowed per day? (100 - 1000) " + kFirstMenu, output);
  EXPECT_EQ(500, Setting(kTurnsPerDay));
}

// Every number command: what it accepts, refuses and says.
TEST_F(EditorFixture, NumberCommandsKeepTheirRanges) {
  // A 1 followed by 45 zeros, far past every range; F must refuse it and keep 14.
  const std::string too_big = "1" + std::string(45, '0');
  // An expected value equal to the default means the answer was refused or ignored: A4, below the
  // minimum 5, leaves 1000. An empty answer keeps the value for A, B, C and E, but K stores 0. An
  // empty shown text checks nothing, since find of an empty string always succeeds.
  const struct {
    std::string keys;
    int offset;
    double expected;
    std::string shown;  // text that must appear after the prompt
  } kCases[] = {
      {"A500\n", kMaxHolds, 500, "What is the Maximum amount of Cargo Holds allowed? (5 - 1000) -=> "},
      {"a5\n", kMaxHolds, 5, ""},
      {"A4\n", kMaxHolds, 1000, ""},
      {"A\n", kMaxHolds, 1000, ""},
      {"A1001\n", kMaxHolds, 1000, ""},
      {"B150\n", kTurnsPerDay, 150, "Turns allowed per day? (100 - 1000) "},
      {"B150.5\n", kTurnsPerDay, 150.5, "<B> Turns per day: 150.5 \n"},
      {"B\n", kTurnsPerDay, 500, ""},
      {"B99\n", kTurnsPerDay, 500, "(100 - 1000) \n Invalid Range!\n"},
      {"C0\n", kStartFighters, 0, "Starting Number of Fighters? (1 to 10,000) -=> "},
      {"C10001\n", kStartFighters, 25, "-=> \nInvalid Range!\n"},
      {"C\n", kStartFighters, 25, ""},
      {"D25\n", kStartCredits, 25, "Starting credits? (25 to 10,000) -=> "},
      {"D24\n", kStartCredits, 1005, ""},
      {"D12abc\n", kStartCredits, 1005, ""},
      {"E1000\n", kStartHolds, 1000, "Starting Amount of Holds? (1 to  1000 ) -=> "},
      {"E0\n", kStartHolds, 0, ""},
      {"E1001\n", kStartHolds, 10, "-=> \n Invalid Range!\n"},
      {"E\n", kStartHolds, 10, ""},
      {"F30\n", kDeleteAfterDays, 30, "Days until deleted? "},
      {"F0\n", kDeleteAfterDays, 14, ""},
      {"F" + too_big + "\n", kDeleteAfterDays, 14, ""},
      {"K\n", kLotteryPlays, 0, "How many times per day may a user play the lottery? (0 - 9) -=> "},
      {"K9\n", kLotteryPlays, 9, ""},
      {"K10\n", kLotteryPlays, 3, ""},
      {"K-1\n", kLotteryPlays, 3, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    // Rewritten before every case, so each starts from the values in kFirstMenu and no case sees
    // another's change.
    testing::WriteEditorTestGame(26, kTodayNumber - 1);
    ASSERT_EQ(0, Run(c.keys + "X"));
    EXPECT_EQ(c.expected, Setting(c.offset));
    EXPECT_TRUE(Shows(c.shown)) << output;
    // A case that expects no refusal must print none.
    if (c.shown.find("Invalid") == std::string::npos) {
      EXPECT_FALSE(Shows("Invalid Range!"));
    }
  }
}

TEST_F(EditorFixture, StartHoldsAboveTheMaximumAreLoweredWhenTheMenuIsShown) {
  // The start value 50 is above the maximum 20, so merely showing the menu, with no command typed,
  // stores 20.
  SetSetting(kStartHolds, 50);
  SetSetting(kMaxHolds, 20);
  ASSERT_EQ(0, Run("X"));
  EXPECT_EQ(20, Setting(kStartHolds));
  EXPECT_TRUE(Shows("<E> Initial cargo holds: 20 \n"));

  // A new maximum below the start value lowers it at the next menu.
  ASSERT_EQ(0, Run("A10\nX"));
  EXPECT_EQ(10, Setting(kStartHolds));
  EXPECT_TRUE(Shows("<E> Initial cargo holds: 10 \n"));
}

TEST_F(EditorFixture, GenesisPortsAndItsDisabledState) {
  SetSetting(kGenesisPorts, 500);
  // 500 is more than the test game's ports, so the menu shows DISABLED. 10 is below 20, so it is
  // refused with a bell and 500 stays.
  ASSERT_EQ(0, Run("L10\nX"));
  EXPECT_TRUE(Shows("<L> Ports needed to initiate Genesis: DISABLED\n"));
  EXPECT_TRUE(Shows(
      "There are 300 ports in the game, enter a number\n"
      "greater than 300 to TURN OFF the Genesis Function.\n"
      "\n"
      "How many ports will a player need to initiate Genesis? [20 - 300] ? \a"));
  EXPECT_EQ(500, Setting(kGenesisPorts));

  // Spaces around the number are accepted.
  ASSERT_EQ(0, Run("L  25  \nX"));
  EXPECT_EQ(25, Setting(kGenesisPorts));
  EXPECT_TRUE(Shows("<L> Ports needed to initiate Genesis: 25\n"));
  ASSERT_EQ(0, Run("L\nX"));
  EXPECT_EQ(25, Setting(kGenesisPorts));
  // 301, one past the 300 the prompt names, is stored and turns Genesis off.
  ASSERT_EQ(0, Run("L301\nX"));
  EXPECT_EQ(301, Setting(kGenesisPorts));
  EXPECT_TRUE(Shows("<L> Ports needed to initiate Genesis: DISABLED\n"));
}

TEST_F(EditorFixture, LastMaintenanceDay) {
  const struct {
    std::string answer;
    std::string shown;
  } kCases[] = {
      {"0", " Today"},
      {"1", " Yesterday"},
      {"3", " 3 days ago"},
      {"-4", " Will not run for 4 days"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    // The answer counts days back from today: 3 stores kTodayNumber − 3, and −4 stores a day four
    // days ahead.
    ASSERT_EQ(0, Run("G" + c.answer + "\nX"));
    EXPECT_TRUE(Shows("Last day maintenance ran (?=help)? "));
    EXPECT_TRUE(LastMenu().find("<G> Last day maintenance ran:" + c.shown + "\n") != std::string::npos) << output;
  }
  // ? prints the help and asks again in the same command, where 2 is then taken.
  ASSERT_EQ(0, Run("G?\n2\nX"));
  EXPECT_TRUE(Shows("(?=help)? Enter how many days ago it was run.\n"
                    "0 = Today, 1 = Yesterday, -4 = won't be run for another 4 days.\n"
                    "Last day maintenance ran (?=help)? "));
  EXPECT_EQ(kTodayNumber - 2, Setting(kLastMaintenanceDay));
  // An empty answer keeps the stored day.
  ASSERT_EQ(0, Run("G\nX"));
  EXPECT_EQ(kTodayNumber - 2, Setting(kLastMaintenanceDay));
}

// The command moves the day count's base year to the current year; the day
// it stores is counted from that new base, so "0" still means today.
TEST_F(EditorFixture, LastMaintenanceDayAfterTheBaseYearMoves) {
  testing::WriteEditorTestGame(24, DayNumber(24, kToday) - 1);
  ASSERT_EQ(0, Run("G0\nX"));
  EXPECT_EQ(26, Setting(kStartYear));
  EXPECT_EQ(kTodayNumber, Setting(kLastMaintenanceDay));
  EXPECT_TRUE(LastMenu().find("<G> Last day maintenance ran: Today\n") != std::string::npos);
}

TEST_F(EditorFixture, ScoreboardPath) {
  // 41 characters is the longest path taken; adding the q below makes 42, which is refused with
  // Too long, and the old path stays.
  const std::string path41(41, 'p');
  ASSERT_EQ(0, Run("I" + path41 + "\nX"));
  EXPECT_TRUE(Shows("Enter new scoreboard and path or hit ENTER for 'KTSCORE.ASC'.\n-=> "));
  // The length field follows the text, and GetText reads that many characters from record 1.
  EXPECT_EQ(41, Setting(kScoreboardPathLength));
  EXPECT_EQ(path41, GetText(OpenDataFile().ReadRecord(1), 41));

  ASSERT_EQ(0, Run("I" + path41 + "q\nX"));
  EXPECT_TRUE(Shows("Too long! 41 chars max!!\n"));
  EXPECT_EQ(41, Setting(kScoreboardPathLength));
  EXPECT_EQ(path41, GetText(OpenDataFile().ReadRecord(1), 41));

  // An empty answer restores KTSCORE.ASC and its length 11.
  ASSERT_EQ(0, Run("I\nX"));
  EXPECT_EQ(11, Setting(kScoreboardPathLength));
  EXPECT_TRUE(LastMenu().find("<I> Scoreboard File Path\\Name: KTSCORE.ASC\n") != std::string::npos);
}

TEST_F(EditorFixture, LocalScreenToggles) {
  // J flips kLocalEcho between −1 (On) and 0 (Off) at once, with no Enter.
  ASSERT_EQ(0, Run("JX"));
  EXPECT_EQ(0, Setting(kLocalEcho));
  EXPECT_TRUE(Shows("<J> Local Screen With Remote Callers: Off\n"));
  ASSERT_EQ(0, Run("jX"));
  EXPECT_EQ(-1, Setting(kLocalEcho));

  // A value out of range counts as on and toggles to off.
  for (double stored : {5.0, -3.0}) {
    SetSetting(kLocalEcho, stored);
    ASSERT_EQ(0, Run("JX"));
    EXPECT_EQ(0, Setting(kLocalEcho)) << stored;
  }
}

struct HeadquartersFixture : EditorFixture {};

TEST_F(HeadquartersFixture, MovesFightersPlanetAndGroupPointer) {
  // Sector 700 already holds 50 fighters of owner −1, which the move adds to: 100000 + 50 =
  // 100050.
  SetSector(700, sector_field::kFighters, 50);
  SetSector(700, sector_field::kFighterOwner, -1);
  ASSERT_EQ(0, Run("H700\nX"));
  EXPECT_TRUE(Shows("The Xannor Headquarters is currently in sector: 500 \nLocation? [ 8 to  1000 ] -=> "));
  const SectorRecord moved = Sector(700);
  EXPECT_EQ(100050, moved.Fighters);
  EXPECT_EQ(-1, moved.FighterOwner);
  EXPECT_EQ(75, moved.Planet);
  // The old sector is emptied of fighters, owner and planet, while sector 1's group field and the
  // setting both name 700.
  const SectorRecord old = Sector(kTestHeadquarters);
  EXPECT_EQ(0, old.Fighters);
  EXPECT_EQ(0, old.FighterOwner);
  EXPECT_EQ(0, old.Planet);
  EXPECT_EQ(700, Sector(1).XannorGroup);
  EXPECT_EQ(700, Setting(kXannorHQ));
  EXPECT_TRUE(LastMenu().find("<H> Xannor Headquarters is in: 700 \n") != std::string::npos);
}

TEST_F(HeadquartersFixture, RefusesOccupiedSectorsAndBadNumbers) {
  // Sector 300 holds another owner's fighters and sector 301 a planet, so both count as occupied.
  SetSector(300, sector_field::kFighters, 30);
  SetSector(300, sector_field::kFighterOwner, 7);
  SetSector(301, sector_field::kPlanet, 4);
  const struct {
    std::string answer, shown;
  } kCases[] = {
      {"300", "That sector is already occupied!\n"},
      {"301", "That sector is already occupied!\n"},
      {"7", "Invalid Range!\n"},
      {"1001", "Invalid Range!\n"},
      {"7.6", "Invalid Range!\n"},     // the range holds for the number as typed
      {"1000.4", "Invalid Range!\n"},
      {"1" + std::string(45, '0'), "Invalid Range!\n"},
      {"", "-=> Korvex Trader"},
      {"500", "-=> Korvex Trader"},  // already there: nothing moves
  };
  // Every refused or empty answer, and 500 itself, must leave the headquarters at 500 with its
  // 100000 fighters, and sector 300 untouched.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(0, Run("H" + c.answer + "\nX"));
    EXPECT_TRUE(Shows(c.shown)) << output;
    EXPECT_EQ(kTestHeadquarters, Setting(kXannorHQ));
    EXPECT_EQ(100000, Sector(kTestHeadquarters).Fighters);
    EXPECT_EQ(30, Sector(300).Fighters);
  }
  // A player's sector without fighters is free to take; a fraction names
  // the sector it rounds to.
  SetSector(302, sector_field::kFighterOwner, 7);
  // 302.4 rounds to 302, which has owner 7 but no fighters, so the move is taken: the sector
  // becomes owner −1 with the 100000 fighters.
  ASSERT_EQ(0, Run("H302.4\nX"));
  EXPECT_EQ(302, Setting(kXannorHQ));
  EXPECT_EQ(-1, Sector(302).FighterOwner);
  EXPECT_EQ(100000, Sector(302).Fighters);
}

// A record without a headquarters gets 85 when the menu is shown; a move
// then starts from sector 85 and never touches the last player's record.
TEST_F(HeadquartersFixture, MissingHeadquartersBecomesSector85) {
  // With the setting at 0, the menu still prints 0, but the move starts from sector 85, so only
  // its 20 fighters reach 600. Record 51, where sector 0 would sit at 51 + 0, is checked to be
  // unchanged.
  SetSetting(kXannorHQ, 0);
  Record player = OpenDataFile().ReadRecord(51);
  SetNumber(player, player_field::kNameLength, 4);
  SetNumber(player, player_field::kCredits, 9000);
  OpenDataFile().WriteRecord(51, player);
  SetSector(85, sector_field::kFighters, 20);
  SetSector(85, sector_field::kFighterOwner, -1);

  ASSERT_EQ(0, Run("H600\nX"));
  EXPECT_TRUE(Shows("<H> Xannor Headquarters is in: 0 \n"));
  EXPECT_TRUE(Shows("currently in sector: 85 \n"));
  EXPECT_EQ(player, OpenDataFile().ReadRecord(51));
  EXPECT_EQ(20, Sector(600).Fighters);
  EXPECT_EQ(0, Sector(85).Fighters);
  EXPECT_EQ(600, Setting(kXannorHQ));
}

TEST(EditorWithoutGame, RefusesAndLeavesNoFileBehind) {
  ScopedTempDir dir;
  FixedClock clock;
  // Status 1 both with no ktdata.dat and with an empty one. Afterwards neither ktdata.dat nor the
  // node lock file exists, so the empty file is not left behind. The message names the current
  // directory.
  for (bool empty_file_there : {false, true}) {
    if (empty_file_there) dir.Write("ktdata.dat", "");
    ConfigEditorState state(clock);
    std::istringstream in("X");
    std::ostringstream out;
    EXPECT_EQ(1, RunConfigEditor(state, in, out));
    EXPECT_EQ("\aMAIN DATA FILE NOT FOUND. PLEASE RUN KT-INIT FIRST!\nNo game in " + dir.path().string() +
                  ": run KT-INIT there first.\n",
              out.str());
    EXPECT_FALSE(dir.Exists("ktdata.dat"));
    EXPECT_FALSE(dir.Exists(kNodeLockFileName));
  }
  // A damaged file shorter than one record is refused but kept.
  dir.Write("ktdata.dat", "abc");
  ConfigEditorState state(clock);
  std::istringstream in("X");
  std::ostringstream out;
  EXPECT_EQ(1, RunConfigEditor(state, in, out));
  EXPECT_EQ("abc", dir.Slurp("ktdata.dat"));
}

}  // namespace
}  // namespace kt
