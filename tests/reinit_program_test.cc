// KTREINIT in-process: the old game made by KT-INIT in a temporary folder,
// the sysop's keyboard and screen as strings, the caller's line a socketpair.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "gamedata/game_lock.h"
#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "gamedata/file_set.h"
#include "gamedata/handover_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "init/kt_init.h"
#include "init/kt_reinit.h"
#include "init/reinit_screen.h"
#include "tests/temp_dir.h"
#include "tests/universe_checks.h"
#include "tests/write_faults.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

// True when `what` occurs anywhere in `text`.
bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Each part is searched only after the end of the previous match, so the parts must appear in this
// order without overlapping. The ASSERT ends only this helper; the calling test goes on.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = text.find(part, at);
    ASSERT_NE(std::string::npos, found) << "missing, or out of order: " << part << "\nin:\n" << text;
    at = found + part.size();
  }
}

// The four files that make up a game, compared byte for byte in the fault test.
const char* const kGameFiles[] = {"ktdata.dat", "ktmesg.dat", "ktname.dat", "ktrmsg.dat"};

std::string Prophecy(const std::string& winner) { return "** The Prophesy has been fulfilled by " + winner + "!! **"; }

// Builds a twelve-line drop file with CRLF line ends. The one empty line becomes `port` when a
// port is given, so DropFile("COM1") has "COM1" as its fourth line. The caller's names are JOHN
// and smith.
std::string DropFile(const std::string& port) {
  std::string text;
  for (const char* line : {"Test BBS", "Sam", "Sysop", "", "2400 BAUD,N,8,1", "0", "JOHN", "smith", "Here", "0",
                           "100", "60"})
    text += (*line || port.empty() ? std::string(line) : port) + "\r\n";
  return text;
}

class ReinitTest : public ::testing::Test {
 protected:
  // KT-INIT answered "y" and Enter builds the old game. The alias line lets the caller's names map
  // to Nova Star. The caller's end is non-blocking so that Caller can drain it without hanging.
  void SetUp() override {
    InitState init{clock, random, false};
    std::istringstream answers("y\n\n");
    std::ostringstream ignored;
    ASSERT_EQ(0, RunKtInit(init, answers, ignored));
    AppendLine("ktname.dat", "John,Smith,Nova,Star");
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, line_));
    ::fcntl(line_[1], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    for (int fd : line_) ::close(fd);
  }
  // A read, change and write of record 1, which holds the game's settings.
  void ChangeSettings(const std::function<void(Record&)>& change) {
    DataFile f = OpenDataFile();
    Record r = f.ReadRecord(1);
    change(r);
    f.WriteRecord(1, r);
  }
  // A call handed over by the game with this drop file.
  void HandOver(const std::string& port) {
    // The drop file must exist before the hand-over names it.
    dir.Write("DORINFO1.DEF", DropFile(port));
    WriteHandOver("DORINFO1.DEF");
  }
  // The line is given once for reading and once for writing. The callback supplies `beside` as the
  // local screen shown next to a caller's line.
  int Run(const std::string& keys = "") {
    ReinitState state{clock, random, 0};
    std::istringstream keyboard(keys);
    ReinitDevices devices{keyboard, screen, line_[0], line_[0], [this](const Line&) { return &beside; }};
    return RunKtReinit(state, devices);
  }
  // What the caller was sent.
  std::string Caller() {
    // The loop ends when the non-blocking read finds nothing left to read.
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(line_[1], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }
  // Every file of the folder with a hash of its contents.
  std::map<std::string, size_t> GameFiles() {
    // A file added, removed or changed makes two of these maps differ.
    std::map<std::string, size_t> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      files[entry.path().filename().string()] = std::hash<std::string>()(dir.Slurp(entry.path().filename().string()));
    return files;
  }
  // Checks the whole fresh universe against `layout`. Every player slot after record 1 must be a
  // blank record. The news file must have ten lines: three prophecies, then a stamp taken from the
  // fixed clock. The alias file must be reset, the radio file must hold five prophecies
  // blank-padded to 74 characters, and no ".new" file or hand-over file may be left behind.
  void ExpectNewGameFor(const std::string& winner, const testing::UniverseLayout& layout = {}) {
    DataFile f = OpenDataFile();
    EXPECT_EQ(layout.LastPlanetRec, f.RecordCount());
    const Record config = f.ReadRecord(1);
    EXPECT_EQ(layout.LastPlayerRec, GetNumber(config, config_field::kLastPlayerRec));
    const int hq = static_cast<int>(GetNumber(config, config_field::kXannorHQ));
    EXPECT_GE(hq, 8);
    testing::RecordingProgress no_progress;
    testing::ExpectUniverseInvariants(f, no_progress, layout, hq, DayNumber(26, clock.Today()));
    Record free_player;
    SetText(free_player, "");
    for (int r = 2; r <= layout.LastPlayerRec; ++r) EXPECT_EQ(free_player, f.ReadRecord(r)) << "player " << r;

    auto news = ReadTextLines("ktmesg.dat");
    ASSERT_TRUE(news);
    ASSERT_EQ(10u, news->size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Prophecy(winner), (*news)[i]);
    EXPECT_EQ("18:00:00 12-12-2026 **********************", (*news)[3]);
    EXPECT_EQ("Dummy,Dummy,Dummy,Dummy\r\n", dir.Slurp("ktname.dat"));
    RadioFile radio;
    radio.Open();
    ASSERT_EQ(5, radio.Count());
    for (int n = 1; n <= 5; ++n) {
      const std::string text = Prophecy(winner);
      EXPECT_EQ((RadioMessage{50, -2, -2, text + std::string(74 - text.size(), ' ')}), radio.Read(n));
    }
    for (const char* name : kGameFiles) EXPECT_FALSE(dir.Exists(std::string(name) + ".new")) << name;
    EXPECT_FALSE(dir.Exists(kHandOverFileName));
  }

  ScopedTempDir dir;
  // A fixed time of 18:00:00 on 2026-12-12 gives the backup folder its name,
  // backup-20261212-180000.
  FixedClock clock{Date{2026, 12, 12}, 18 * 3600};
  // A fixed seed makes every run build the same universe.
  SeededRandom random{3};
  std::ostringstream screen;  // the local screen when it is not the line
  std::ostringstream beside;  // the local screen beside the caller's line
  int line_[2] = {-1, -1};    // KTREINIT's end, the caller's end
};

// While another holder has the lock, the run fails with 1, and even the hand-over file is left in
// place.
TEST_F(ReinitTest, WhileAnotherProgramHoldsTheGameNothingChanges) {
  auto holder = GameLock::TryTake(".");
  ASSERT_TRUE(holder);
  HandOver("COM0");
  const std::map<std::string, size_t> before = GameFiles();
  EXPECT_EQ(1, Run());
  EXPECT_NE(std::string::npos, screen.str().find("The game is in use right now"));
  EXPECT_EQ(before, GameFiles());
}

// Only a plain "y" goes on. A leading or trailing space, "yes", an empty line or no input at all
// ends with 0 and changes nothing. The screen is cleared for each answer, so each run must print
// exactly the prompt text.
TEST_F(ReinitTest, StandAloneAnswerOtherThanYChangesNothing) {
  const auto before = GameFiles();
  for (const char* answer : {"n\n", "yes\n", "\n", "", " y\n", "Y \n"}) {
    SCOPED_TRACE(answer);
    screen.str("");
    EXPECT_EQ(0, Run(answer));
    EXPECT_EQ(before, GameFiles());
    EXPECT_EQ("\n\nRunning stand alone... re-initializing using old sysop defined defaults.\n\n"
              "The game in this folder has 0 player(s) and 0 planet(s); they will be lost.\n"
              "Its files are copied into a folder backup-YYYYMMDD-HHMMSS here first.\n\n"
              "Do you wish to re-init K.T. using your old default values?",
              screen.str());
  }
  EXPECT_EQ("", Caller());
}

// Settings that are out of range, such as 301 Genesis ports, 2000 holds, local echo 5, no lottery
// plays and an empty scoreboard path, are corrected. Starting fighters, credits, holds, turns and
// delete days are kept.
TEST_F(ReinitTest, StandAloneYesKeepsTheOldSettingsWithTheirCorrections) {
  ChangeSettings([](Record& r) {
    using namespace config_field;
    SetText(r, "");
    SetNumber(r, kScoreboardPathLength, 0);
    SetNumber(r, kStartFighters, 40);
    SetNumber(r, kStartCredits, 2000);
    SetNumber(r, kStartHolds, 20);
    SetNumber(r, kDeleteAfterDays, 9);
    SetNumber(r, kTurnsPerDay, 700);
    SetNumber(r, kLotteryPlays, 0);
    SetNumber(r, kGenesisPorts, 301);
    SetNumber(r, kMaxHolds, 2000);
    SetNumber(r, kLocalEcho, 5);
    SetNumber(r, kFileStamp, 123);
    SetNumber(r, NumberOffset(23), 9);  // a reserved field
  });
  {
    // The braces close this DataFile before the run opens the game.
    DataFile f = OpenDataFile();
    Record player;
    SetText(player, "Old Timer");
    SetNumber(player, player_field::kCredits, 5000);
    f.WriteRecord(2, player);
  }
  // A radio file that is not a whole number of records must not stop the re-init.
  AppendLine(kRadioFileName, "an old message that is not a whole record");
  const std::string old_data = dir.Slurp("ktdata.dat");
  ASSERT_EQ(0, Run("y\n"));

  // A stand-alone run names the sysop as the winner. This check also shows that "Old Timer" in
  // record 2 was cleared.
  ExpectNewGameFor("The Sysop");
  // Run by hand, it said what is lost and kept the old game, as KT-INIT does.
  ExpectInOrder(screen.str(), {"The game in this folder has ", " player(s) and ", " planet(s); they will be lost.\n",
                               "Do you wish to re-init K.T. using your old default values?\n",
                               "The old game's files were copied into ", "/backup-20261212-180000/\n"});
  // The backup keeps the old data file exactly as it was.
  EXPECT_EQ(old_data, dir.Slurp("backup-20261212-180000/ktdata.dat"));
  const Record c = OpenDataFile().ReadRecord(1);
  using namespace config_field;
  // Corrected values: scoreboard path length 3, naming "NUL"; local echo -1; one lottery play; 200
  // Genesis ports; 50 holds; the reserved field cleared; last maintenance the day before the
  // clock's date. The default bounds are 51, 1051, 1351 and 1426.
  const struct {
    int offset;
    double value;
  } kExpected[] = {
      {kScoreboardPathLength, 3}, {kStartYear, 26},       {kTurnsPerDay, 700},   {kStartFighters, 40},
      {kStartCredits, 2000},      {kStartHolds, 20},      {kDeleteAfterDays, 9}, {kLocalEcho, -1},
      {kLotteryPlays, 1},         {kGenesisPorts, 200},   {kMaxHolds, 50},       {kFileStamp, 6324},
      {kLastSectorRec, 1051},     {kLastPortRec, 1351},   {kLastPlanetRec, 1426}, {NumberOffset(23), 0},
      {kLastMaintenanceDay, DayNumber(26, Date{2026, 12, 12}) - 1.0},
  };
  for (const auto& e : kExpected) EXPECT_EQ(e.value, GetNumber(c, e.offset)) << "offset " << e.offset;
  EXPECT_EQ("NUL", GetText(c, 3));

  const std::string out = screen.str();
  // Records 52 to 1051 hold the 1000 sectors, which at one dot per 50 give 20 dots. Records 1052
  // to 1351 hold the 300 ports, which at one dot per 15 give another 20.
  ExpectInOrder(out, {"Do you wish to re-init K.T. using your old default values?\n",
                               "\n          Korvex Trader Remote Initialization Program v2.0\n"
                               "                         By Brelmont\n\n\n"
                               "Re-creating main data file: KTDATA.DAT\n\nStarting player info:\n"
                               "  # of fighters at start: 40\n"
                               "  # of credits at start: 2000\n"
                               "  # of cargo holds at start: 20\n"
                               "  # of days inactivity until an dead player is deleted: 9\n"
                               "  Last day maintenance run: Yesterday\n"
                               "  # of turns per day: 700\n"
                               "  # of times per day a user may play the lottery: 1\n"
                               "  Xannor Headquarters placed in sector:",
                               "  Ports needed to initiate Genesis: 200\n"
                               "  Maximum Cargo holds set to: 50\n"
                               "  Scoreboard bulletin name and path is: NUL\n\n\n"
                               "Generating Player Records for 50 Players.\n\nInitializing sectors...\n",
                               // A dot for every 50 sectors and every 15 ports.
                               "Random sector data generated and verified. Writing..." + std::string(20, '.') +
                                   "\nInitializing ports... (Be patient)\n"
                                   "   They started producing 10 days ago..." +
                                   std::string(20, '.') + "\nInitializing planets...\n",
                               "\n\a" "Initialization completed sucessfully!\a\n"});
  // Congratulations, the return to the BBS and the warp checks belong only to a run that was
  // handed a call.
  EXPECT_FALSE(Has(out, "Congratulations"));
  EXPECT_FALSE(Has(out, "Returning you to the BBS"));
  EXPECT_FALSE(Has(out, "Verifying warp to sector"));
  EXPECT_EQ("", Caller());
}

// A handed-over call keeps local echo 5. Words after the drop file's name in the hand-over file do
// not stop the run. The drop file's JOHN smith finds the alias line John,Smith despite the
// different case.
TEST_F(ReinitTest, RemoteCallerWatchesOnHisLineAndIsNamedTheWinner) {
  ChangeSettings([](Record& r) { SetNumber(r, config_field::kLocalEcho, 5); });
  dir.Write("DORINFO1.DEF", DropFile("COM1"));
  WriteHandOver("DORINFO1.DEF second word");
  ASSERT_EQ(0, Run());

  ExpectNewGameFor("Nova Star");
  EXPECT_EQ(5, OpenDataFile().GetNumber(1, config_field::kLocalEcho));  // kept: not a stand-alone run
  const std::string caller = Caller();
  const std::string congratulations = "Congratulations Nova Star! You have fulfilled the prophesy!!";
  // The caller's lines end in "\n\r", and the congratulations are sent three times.
  ExpectInOrder(caller, {"\n\r          Korvex Trader Remote Initialization Program v2.0\n\r",
                                  "Re-creating main data file: KTDATA.DAT\n\r",
                                  "Wormholes (Long Warps)..\n\r\n\r",
                                  "Clearing KTRMSG.DAT  (Radio message file)\n\r",
                                  "\n\r\aInitialization completed sucessfully!\a\n\r\n\r" + congratulations + "\n\r" +
                                      congratulations + "\n\r" + congratulations + "\n\r\n\r" +
                                      "Returning you to the BBS...\n\r"});
  // The return message is the very last thing sent to the caller.
  EXPECT_EQ(caller.size() - std::string("Returning you to the BBS...\n\r").size(),
            caller.rfind("Returning you to the BBS..."));
  // The local screen beside the line shows the same lines; the program's
  // own output is the line, never written as a screen.
  const std::string local = beside.str();
  // The screen beside the line shows the same text with plain "\n" line ends.
  EXPECT_TRUE(Has(local, "\n" + congratulations + "\n" + congratulations + "\n"));
  EXPECT_TRUE(Has(local, "Returning you to the BBS...\n"));
  EXPECT_EQ("", screen.str());
}

// With only the Dummy alias, the name in the congratulations is empty, which leaves
// "Congratulations !".
TEST_F(ReinitTest, CallerWithoutAnAliasLeavesTheWinnerEmpty) {
  dir.Write("ktname.dat", "Dummy,Dummy,Dummy,Dummy\r\n");
  HandOver("COM2");
  ASSERT_EQ(0, Run());
  ExpectNewGameFor("");
  EXPECT_TRUE(Has(Caller(), "\n\rCongratulations ! You have fulfilled the prophesy!!\n\r"));
}

// With COM0, the call is local: nothing goes to the line or to the screen beside it.
TEST_F(ReinitTest, LocalCallShowsEverythingOnTheLocalScreenOnly) {
  HandOver("COM0");
  ASSERT_EQ(0, Run());
  ExpectNewGameFor("Nova Star");
  EXPECT_EQ("", Caller());
  EXPECT_EQ("", beside.str());
  ExpectInOrder(screen.str(), {"          Korvex Trader Remote Initialization Program v2.0\n",
                                        "Congratulations Nova Star! You have fulfilled the prophesy!!\n",
                                        "\nReturning you to the BBS...\n"});
}

// Old bounds that fit a universe are kept: player records 2 to 21 give 20 players. An upper-case
// "Y" is also accepted.
TEST_F(ReinitTest, OtherOldBoundsAreKept) {
  ChangeSettings([](Record& r) {
    SetNumber(r, config_field::kLastPlayerRec, 21);
    SetNumber(r, config_field::kLastSectorRec, 1021);
    SetNumber(r, config_field::kLastPortRec, 1321);
    SetNumber(r, config_field::kLastPlanetRec, 1396);
  });
  ASSERT_EQ(0, Run("Y\n"));
  ExpectNewGameFor("The Sysop", {21, 1021, 1321, 1396});
  EXPECT_TRUE(Has(screen.str(), "Generating Player Records for 20 Players.\n"));
}

// No old game, or one whose record 1 cannot describe a universe: refused
// with nothing changed but the hand-over file, which is gone.
TEST_F(ReinitTest, MissingOrDamagedOldGameIsRefused) {
  // Only the "no players" case checks the full damage message, including the four bounds it
  // reports.
  const std::string kNotFound = "\aERROR! OLD DATA FILES NOT FOUND!!!!!!!!!!!!!!!!!!!!!!!!\a\n\r";
  const std::string kDamaged = "\aERROR! OLD DATA FILE DAMAGED! Its record bounds";
  const std::string game = dir.Slurp("ktdata.dat");
  // Each bounds case is one record off. The "sectors" case holds 999 sectors, the "ports" case 301
  // ports and the "planets" case 74 planets, against 1000, 300 and 75 in a sound game.
  const struct {
    const char* what;
    std::string data;  // "-" for no file
    int last_player, last_sector, last_port, last_planet;
    std::string message;
  } kCases[] = {
      {"missing", "-", 0, 0, 0, 0, kNotFound},
      {"empty", "", 0, 0, 0, 0, kNotFound},
      {"shorter than a record", game.substr(0, 100), 0, 0, 0, 0, kDamaged},
      {"no players", game, 1, 1001, 1301, 1376, kDamaged + " 1, 1001, 1301, 1376 cannot hold a universe.\a"},
      {"sectors", game, 51, 1050, 1350, 1425, kDamaged},
      {"ports", game, 51, 1051, 1352, 1427, kDamaged},
      {"planets", game, 51, 1051, 1351, 1425, kDamaged},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the built game's data file, or from no file at all.
    std::filesystem::remove(dir.path() / "ktdata.dat");
    if (c.data != "-") dir.Write("ktdata.dat", c.data);
    if (c.last_player) {
      // The new bounds are written over record 1 of the full game copied back just above.
      ChangeSettings([&](Record& r) {
        SetNumber(r, config_field::kLastPlayerRec, c.last_player);
        SetNumber(r, config_field::kLastSectorRec, c.last_sector);
        SetNumber(r, config_field::kLastPortRec, c.last_port);
        SetNumber(r, config_field::kLastPlanetRec, c.last_planet);
      });
    }
    HandOver("COM1");
    auto before = GameFiles();
    // A refused run still removes the hand-over file, and it deletes an empty data file.
    before.erase(kHandOverFileName);
    if (c.data.empty()) before.erase("ktdata.dat");  // the empty file is deleted
    EXPECT_EQ(1, Run());
    EXPECT_EQ(before, GameFiles());
    const std::string caller = Caller();
    EXPECT_TRUE(Has(caller, c.message)) << caller;
    EXPECT_FALSE(Has(caller, "Re-creating main data file"));
  }
}

// Killed, out of disk space or failing at each of its writes: once the next
// program has opened the game, its four files are all the old game's or all
// the new one's, as the program said.
TEST_F(ReinitTest, EveryWriteKilledOrFailingLeavesTheOldGameOrTheNewOne) {
  {
    // An old radio message makes the radio file differ from the one the new game writes.
    RadioFile radio;
    radio.Open();
    radio.Append({1, 2, 3, "a message of the old game"});
  }
  auto files = [&] {
    std::map<std::string, std::string> now;
    for (const char* name : kGameFiles) now[name] = dir.Slurp(name);
    return now;
  };
  const std::map<std::string, std::string> before = files();
  // Removing everything, backups included, makes each faulted run start from the same old game.
  auto restore = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry);
    for (const auto& [name, bytes] : before) dir.Write(name, bytes);
  };
  // Exit code 3 means the program reported that the new set was already committed. It must be
  // caught before the general handler, which maps every other failure to 2.
  auto run = [&](std::string& said) {
    try {
      return Run("y\n");
    } catch (const CommittedSetError& e) {
      said = e.what();
      return 3;
    } catch (const std::exception& e) {
      said = e.what();
      return 2;
    }
  };
  // With k set to 0, the run completes, and whole.writes counts the writes that the faulted runs
  // below step through.
  const testing::FaultedRun whole = testing::RunWithWriteFault(testing::WriteFault::kKill, 0, run);
  ASSERT_EQ(0, whole.exit_status) << whole.said;
  const std::map<std::string, std::string> after = files();
  for (const char* name : kGameFiles) ASSERT_NE(before.at(name), after.at(name)) << name;
  // The backup's four files, the new game's four, the manifest written and
  // renamed, the renames and its removal: the data file in one write.
  ASSERT_GE(whole.writes, 10);
  // The bounds catch a run whose number of writes moved far from the plan described above.
  ASSERT_LT(whole.writes, 40);

  // Every fault kind is tried at every write position, from the first to the last.
  for (const testing::NamedWriteFault& f : testing::kWriteFaults) {
    for (int k = 1; k <= whole.writes; ++k) {
      SCOPED_TRACE(std::string(f.name) + " at write " + std::to_string(k));
      restore();
      const testing::FaultedRun faulted = testing::RunWithWriteFault(f.fault, k, run);
      // A fault other than a kill must end the run by an exception, never by a normal return.
      if (f.fault != testing::WriteFault::kKill) {
        EXPECT_TRUE(faulted.exit_status == 2 || faulted.exit_status == 3) << faulted.said;
      }
      { DataFile next = OpenDataFile(); }
      const std::map<std::string, std::string> now = files();
      EXPECT_TRUE(now == before || now == after);
      // Failing before the commit keeps the old game, while a commit that was reported, or a run
      // that finished, must leave the new one.
      if (faulted.exit_status == 2) {
        EXPECT_TRUE(now == before) << faulted.said;
      }
      if (faulted.exit_status == 3 || faulted.exit_status == 0) {
        EXPECT_TRUE(now == after) << faulted.said;
      }
    }
  }
}

TEST(ReinitPortSettingsTest, LineSettingsFromTheirFirstComma) {
  // The text after the baud line's first comma follows the given rate, so 38400 replaces the 9600
  // written in the text.
  EXPECT_EQ("COM1:2400,N,8,1,CS65535,DS,CD", ReinitPortSettings("COM1", 2400, "2400 BAUD,N,8,1"));
  EXPECT_EQ("COM2:38400,E,7,1,CS65535,DS,CD", ReinitPortSettings("COM2", 38400, "9600,E,7,1"));
  // With a rate of 0 and no comma, the text itself stands where the rate would be, in the form
  // shown.
  EXPECT_EQ("COM1:09600 BAUD,CS65535,DS,CD", ReinitPortSettings("COM1", 0, "9600 BAUD"));
}

// The wormhole pairs go into 14-column zones on both screens; the caller's
// line, which has no width, is ended when the local cursor is past column 50.
TEST(ReinitScreenTest, CallerLinesEndWithLineFeedAndReturnAndWrapWithTheLocalScreen) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  Line line(fds[0], fds[0]);
  std::ostringstream local;
  ReinitScreen screen(local, &line);
  screen.ShowLine("Wormholes (Long Warps)..");
  for (int i = 0; i < 6; ++i) screen.ShowInZone(" 17 - 5");
  screen.EndLine();
  screen.ShowPart("Writing...");
  screen.ShowPart(".");
  screen.ShowLine();
  char buf[4096];
  const ssize_t n = ::read(fds[1], buf, sizeof buf);
  ASSERT_GT(n, 0);
  // Each entry is padded to 14 columns.
  const std::string zone = " 17 - 5" + std::string(7, ' ');
  // Both screens break after five entries and put the sixth on a new line. The caller's line keeps
  // the fifth entry's padding before its "\n\r", while the local screen ends that line without it.
  // Each ShowPart adds to the current line without ending it.
  EXPECT_EQ("Wormholes (Long Warps)..\n\r" + zone + zone + zone + zone + zone + "\n\r" + zone + "\n\rWriting....\n\r",
            std::string(buf, static_cast<size_t>(n)));
  EXPECT_EQ("Wormholes (Long Warps)..\n" + zone + zone + zone + zone + " 17 - 5\n" + zone + "\nWriting....\n",
            local.str());
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace kt
