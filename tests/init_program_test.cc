/*
 * Tests the game's initialization dialogue, both in process and as the built program. The fixture
 * runs RunKtInit in process with piped answers, a fixed clock and pinned random draws, and keeps
 * everything it printed. Each test then checks the result: the confirmation prompt, the settings
 * and bounds in the config record, the empty player records, the scoreboard path prompt, where the
 * headquarters is placed, the full dialogue text, and the side files. The last two tests start the
 * built program through the shell, feeding its answers through printf.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "init/kt_init.h"
#include "tests/temp_dir.h"
#include "tests/universe_checks.h"

namespace kt {
namespace {

using testing::PinnedRandom;
using testing::ScopedTempDir;

struct KtInitFixture : ::testing::Test {
  ScopedTempDir dir;
  // The second argument is seconds since midnight: 10 * 3600 + 30 * 60 = 37800, which the
  // newspaper entries print as 10:30:00.
  FixedClock clock{Date{2091, 6, 30}, 10 * 3600 + 30 * 60};
  PinnedRandom random{{}};
  std::string output;

  // A fresh InitState is built on every call from the fixture's clock and random. A test that
  // calls clock.Set or replaces random before Run therefore changes that run.
  int Run(const std::string& answers) {
    InitState state{clock, random, false};
    std::istringstream in(answers);
    std::ostringstream out;
    int status = RunKtInit(state, in, out);
    output = out.str();
    return status;
  }
  // Record 1 of the data file holds the configuration.
  Record Config() { return OpenDataFile().ReadRecord(1); }
};

TEST_F(KtInitFixture, AnythingButYesLetterEndsBeforeTouchingAFile) {
  // Only a lone y or Y, with surrounding blanks trimmed, goes on. "yes", "N", an empty line and
  // end of input all stop with status 0.
  for (const char* answer : {"yes\n", "N\n", "\n", "", " n \n"}) {
    SCOPED_TRACE(answer);
    dir.Write("ktdata.dat", "old game");
    EXPECT_EQ(0, Run(answer));
    EXPECT_EQ("old game", dir.Slurp("ktdata.dat"));
    // The output must end with the prompt, so nothing is printed after the answer is read, and the
    // old file is left as it was.
    EXPECT_EQ(output.size() - std::string("Continue (Y/N)? ? ").size(), output.rfind("Continue (Y/N)? ? "));
  }
}

TEST_F(KtInitFixture, BothCasesOfYGoOnAndReplaceTheOldGame) {
  for (const char* answer : {"y\n\n", "  Y  \n\n"}) {
    SCOPED_TRACE(answer);
    // 137 * 2000 bytes is 2000 records of 137 bytes. The new game has 1426 records, so the old
    // file is replaced rather than written over in place.
    dir.Write("ktdata.dat", std::string(137 * 2000, 'x'));
    EXPECT_EQ(0, Run(answer));
    EXPECT_EQ(1426, OpenDataFile().RecordCount());
  }
}

TEST_F(KtInitFixture, WritesTheDefaultSettingsAndBounds) {
  ASSERT_EQ(0, Run("y\n\n"));
  DataFile file = OpenDataFile();
  const Record c = file.ReadRecord(1);
  using namespace config_field;
  const struct {
    int offset;
    double value;
  } kExpected[] = {
      {kScoreboardPathLength, 11}, {kStartYear, 91},    {kTurnsPerDay, 500},     {kLastPlayerRec, 51},
      {kLastSectorRec, 1051},      {kLastPortRec, 1351}, {kStartFighters, 25},   {kStartCredits, 1005},
      {kStartHolds, 10},           {kDeleteAfterDays, 14}, {kLocalEcho, -1},    {kLastPlanetRec, 1426},
      {kLotteryPlays, 3},          {kGenesisPorts, 200}, {kMaxHolds, 1000},      {kFileStamp, 6324},
      {kLastMaintenanceDay, DayNumber(91, Date{2091, 6, 30}) - 1.0},
  };
  for (const auto& e : kExpected) EXPECT_EQ(e.value, GetNumber(c, e.offset)) << "offset " << e.offset;
  // These numbered fields between the settings must stay zero.
  for (int reserved : {NumberOffset(13), NumberOffset(15), NumberOffset(18), NumberOffset(19), NumberOffset(23)})
    EXPECT_EQ(0, GetNumber(c, reserved)) << "offset " << reserved;
  EXPECT_EQ("KTSCORE.ASC", GetText(c, 11));
  const int hq = static_cast<int>(GetNumber(c, kXannorHQ));
  EXPECT_GE(hq, 8);
  EXPECT_LE(hq, 993);

  // Records 2 to 51 are the 50 player slots. Each must equal a blank record whose only change is
  // an empty text.
  for (int r = 2; r <= 51; ++r) {
    Record player = file.ReadRecord(r);
    Record expected;
    SetText(expected, "");
    EXPECT_EQ(expected, player) << "player record " << r;
  }
  EXPECT_EQ(std::vector<int>{}, testing::SectorsCutOffFromSectorOne(testing::ReadWarps(file, {})));
  // Sector n is record 51 + n. The headquarters sector gets 100000 fighters, owned by -1.
  EXPECT_EQ(100000, file.GetNumber(51 + hq, sector_field::kFighters));
  EXPECT_EQ(-1, file.GetNumber(51 + hq, sector_field::kFighterOwner));
  // Record 52 is sector 1, and it carries the headquarters' sector number in its group field.
  EXPECT_EQ(hq, file.GetNumber(52, sector_field::kXannorGroup));
}

TEST_F(KtInitFixture, ScoreboardAnswers) {
  // The path is 48 characters, 7 over the 41-character field.
  const std::string long_path = "C:\\BBS\\BULLETINS\\KORVEX\\SCORES\\TODAY\\KTSCORE.ASC";  // 48
  const struct {
    std::string answer, text;
    double length;
  } kCases[] = {
      {"", "KTSCORE.ASC", 11},
      {"   C:\\BBS\\KT.ASC  ", "C:\\BBS\\KT.ASC", 13},
      {long_path.substr(0, 41), long_path.substr(0, 41), 41},
      // A path longer than the field is asked for again.
      {long_path + "\n" + "D:\\KT.ASC", "D:\\KT.ASC", 9},
      {long_path + "\n" + long_path + "\n", "KTSCORE.ASC", 11},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(0, Run("y\n" + c.answer + "\n"));
    const Record config = Config();
    EXPECT_EQ(c.length, GetNumber(config, config_field::kScoreboardPathLength));
    EXPECT_EQ(c.text, GetText(config, 41).substr(0, c.text.size()));
    // Text shorter than the field is padded with spaces to 41. For "C:\BBS\KT.ASC" that is 13
    // characters plus 28 spaces.
    EXPECT_EQ(std::string(41 - c.text.size(), ' '), GetText(config, 41).substr(c.text.size()));
    // The refusal message appears exactly when some answer line was longer than 41, which here
    // means the cases that hold a newline.
    EXPECT_EQ(c.answer.size() > 41, output.find("-=> ? Too long! 41 chars max!!\n-=> ? ") != std::string::npos);
  }
}

TEST_F(KtInitFixture, NewYearsDayMakesYesterdayDayZero) {
  clock.Set(Date{2026, 1, 1}, 0);
  ASSERT_EQ(0, Run("Y\n\n"));
  // The stored value is the day number of yesterday. On the first day of a year that is 0, which
  // the dialogue prints as "Yesterday".
  EXPECT_EQ(0, GetNumber(Config(), config_field::kLastMaintenanceDay));
  EXPECT_NE(std::string::npos, output.find("  Last day maintenance run: Yesterday\n"));
}

// Draws that would put the headquarters' fighters on Earth or its
// neighbours are drawn again: the first draw gives sector 1, the second 7.
TEST_F(KtInitFixture, HeadquartersNeverLandsOnEarthOrItsNeighbours) {
  // The third draw, 0.5, gives sector 497.
  random = PinnedRandom({0.0, 0.006, 0.5});
  ASSERT_EQ(0, Run("y\n\n"));
  EXPECT_EQ(497, GetNumber(Config(), config_field::kXannorHQ));
  EXPECT_NE(std::string::npos, output.find("  Xannor Headquarters placed in sector: 497 \n"));
}

TEST_F(KtInitFixture, DialogueTextsInOrder) {
  // A single draw of 0.5 places the headquarters in 497, the sector printed in the expected head
  // text.
  random = PinnedRandom({0.5});
  ASSERT_EQ(0, Run("y\nSCORES.TXT\n"));
  const std::string head =
      "\n"
      "            Korvex Trader Initialization Program\n"
      "                     By Brelmont\n"
      "\n"
      "This program will initialize Korvex Trader. You must run this program at\n"
      "least once when you start up the game. If this program is run on an\n"
      "existing game, the old game will be wiped out and be replaced by a new one.\n"
      "\n"
      "Continue (Y/N)? ? \n"
      "Creating main data file: KTDATA.DAT\n"
      "\n"
      "Starting year: 91\n"
      "Starting player info:\n"
      "  # of fighters at start: 25\n"
      "  # of credits at start: 1005\n"
      "  # of cargo holds at start: 10\n"
      "  # of days inactivity until an dead player is deleted: 14\n"
      "  Last day maintenance run: Yesterday\n"
      "  # of turns per day: 500\n"
      "  # of times per day a user may play the lottery: 3\n"
      "  Xannor Headquarters placed in sector: 497 \n"
      "  Ports needed to initiate Genesis: 200\n"
      "  Maximum Cargo holds set to: 1000 \n"
      "  Local screen on with remote callers: On\n"
      "\n"
      "If at any time you wish to change these settings, run KTCONFIG.\n"
      "\n"
      "Please input filename for the Scoreboard Bulletin.\n"
      "Include FULL PATH and NAME of file! ([ENTER] for KTSCORE.ASC) : \n"
      "-=> ? \n"
      "\n"
      "Generating Player Records for 50 Players.\n"
      "\n"
      "Initializing sectors...\n";
  EXPECT_EQ(head, output.substr(0, head.size()));
  const std::string tail =
      "\nClearing KTRMSG.DAT  (Radio message file)\n"
      "\n"
      "Initialization completed sucessfully!\n"
      "\n"
      "Be SURE to run KTMAINT.EXE at LEAST ONCE before playing for the first time!\n"
      "\n"
      "Also, run KTCONFIG and change the default OPTIONS if you wish!\n"
      "\n"
      "\a<KT-INIT Normal Termination>\n\a";
  ASSERT_GE(output.size(), tail.size());
  EXPECT_EQ(tail, output.substr(output.size() - tail.size()));
  // Each search starts where the previous text was found, so the texts must appear in this order.
  size_t at = 0;
  for (const char* text : {"Generating Randomized Universe... Please be patient...", "Wormholes (Long Warps)..",
                           "Verifying warps.. linking isolated sectors.", " ** Warp verification complete!! **",
                           " ** Building shortcuts back to sector 1",
                           "Random sector data generated and verified. Writing...", "Initializing ports...",
                           "   They started producing 10 days ago...", " 300 ", "Slaver III",
                           "Initializing planets...", "   Maximum number of planets: 75",
                           "Initializing the Xannor...", "Setting up newspaper file.",
                           "Initializing the alias file (Matches real name to alias.)"}) {
    const size_t found = output.find(text, at);
    ASSERT_NE(std::string::npos, found) << "missing or out of order: " << text;
    at = found;
  }
}

TEST_F(KtInitFixture, SideFilesAfterARun) {
  // An 86-byte radio message file left from an old game must be removed by the run.
  dir.Write("ktrmsg.dat", std::string(86, 'm'));
  ASSERT_EQ(0, Run("y\n\n"));
  EXPECT_EQ("Dummy,Dummy,Dummy,Dummy\r\n", dir.Slurp("ktname.dat"));
  EXPECT_FALSE(dir.Exists("ktrmsg.dat"));
  const std::string news = dir.Slurp("ktmesg.dat");
  // There are 7 entries, each a 19-character time stamp, 23 characters of text (including its
  // leading space) and CR LF: 7 * 44 = 308 bytes.
  EXPECT_EQ(7u * (19 + 23 + 2), news.size());
  EXPECT_EQ(0u, news.find("10:30:00 06-30-2091 **********************\r\n"));
  EXPECT_NE(std::string::npos, news.find("10:30:00 06-30-2091 ** Game Initialized **\r\n"));
}

// The real program with piped answers, as a sysop's script would run it.
TEST(KtInitProgram, RunsEndToEndWithPipedAnswers) {
  ScopedTempDir dir;
  // The answers are "y" and an empty line, so the scoreboard path takes its default. Output goes
  // to out.txt, read through dir afterwards, so the shell's current directory is the temporary
  // one.
  const std::string command = std::string("printf 'y\\n\\n' | timeout 600 '") + KT_INIT_PATH + "' > out.txt 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status. The program must have exited, not been ended by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  // 1426 records of 137 bytes each.
  EXPECT_EQ(1426u * 137u, dir.Slurp("ktdata.dat").size());
  EXPECT_NE(std::string::npos, dir.Slurp("out.txt").find("<KT-INIT Normal Termination>"));
  // Output is redirected to a file, so no escape sequence starting with ESC [ may appear in it.
  EXPECT_EQ(std::string::npos, dir.Slurp("out.txt").find("\x1b[")) << "no cursor control on a pipe";
}

// A scoreboard path longer than its field is refused and asked for again,
// so the bulletin never goes to a path cut short.
TEST(KtInitProgram, AsksAgainForAScoreboardPathLongerThanItsField) {
  ScopedTempDir dir;
  // 42 characters, one more than the field holds.
  const std::string long_path(42, 'S');
  // Inside the shell's single quotes, printf turns the doubled backslash into one, so the second
  // answer is C:\KT.ASC, 9 characters long.
  const std::string command = "printf 'y\\n" + long_path + "\\nC:\\\\KT.ASC\\n' | timeout 600 '" +
                              KT_INIT_PATH + "' > out.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_NE(std::string::npos, dir.Slurp("out.txt").find("Too long! 41 chars max!!"));
  DataFile file = OpenDataFile();
  const Record config = file.ReadRecord(1);
  EXPECT_EQ(9, GetNumber(config, config_field::kScoreboardPathLength));
  // The stored length is used as the text length, so the path reads back without padding.
  EXPECT_EQ("C:\\KT.ASC", GetText(config, GetNumber(config, config_field::kScoreboardPathLength)));
}

}  // namespace
}  // namespace kt
