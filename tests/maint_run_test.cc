// Whole maintenance runs: refusals, the files a run writes, and a run killed
// at any moment.
#include "maint/maint_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "gamedata/alias_file.h"
#include "gamedata/game_lock.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"
#include "tests/maint_fixture.h"
#include "tests/patience.h"

namespace kt::testing {
namespace {

// Reads each entry of the folder into a map from file name to content. Comparing two such maps
// catches created, removed and changed files alike.
std::map<std::string, std::string> Folder(const ScopedTempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files[e.path().filename().string()] = dir.Slurp(e.path().filename().string());
  return files;
}

// Four folders with no usable universe: no data file, a zero-byte one, twenty zeroed records, and
// a valid universe with its last record cut off. Each must exit with 1, report KT-INIT and leave
// the folder byte for byte as it was.
TEST(MaintRefusalTest, AFolderWithoutAUniverseIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* name;
    std::function<void(ScopedTempDir&)> make;
  };
  const Case cases[] = {
      {"missing", [](ScopedTempDir&) {}},
      {"empty", [](ScopedTempDir& d) { d.Write("ktdata.dat", ""); }},
      {"zero settings", [](ScopedTempDir& d) { d.Write("ktdata.dat", std::string(20 * kRecordSize, '\0')); }},
      {"cut short",
       [](ScopedTempDir& d) {
         { FixtureUniverse u; }
         // The FixtureUniverse's scope has ended, so these bytes are a whole universe.
         std::string bytes = d.Slurp("ktdata.dat");
         // Removes exactly one record's worth of bytes from the end.
         d.Write("ktdata.dat", bytes.substr(0, bytes.size() - kRecordSize));
       }},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    c.make(dir);
    // Taken before the run, so any file the run created, changed or removed shows up in the
    // comparison below.
    const auto before = Folder(dir);
    FixedClock clock;
    ScriptedRandom random;
    std::ostringstream out, err;
    EXPECT_EQ(1, RunKtMaint(clock, random, out, err)) << c.name;
    EXPECT_NE(std::string::npos, err.str().find("KT-INIT")) << c.name;
    EXPECT_EQ(before, Folder(dir)) << c.name;
  }
}

using MaintRunTest = MaintFixture;

// Players 2 to 7 are dead and were killed by one another (2 by 3, and so on, and 7 by 2). All of
// them last called on day 3, so one run deletes all six together with their aliases. Only the
// unrelated alias remains.
TEST_F(MaintRunTest, AWholeRunReadsTheDataFileOnceAndReplacesItOnce) {
  ConfigRecord c = universe.config();
  c.XannorHQ = 0;
  universe.SetConfig(c);
  for (int p = 2; p <= 7; ++p) {
    PlayerRecord dead = universe.AddPlayer(p, "Gone Player" + std::to_string(p), 9);
    dead.Cloak = 0;
    dead.KilledBy = p == 7 ? 2 : p + 1;
    dead.LastCallDay = 3;
    universe.PutPlayer(p, dead);
    AppendAlias({"Real", std::to_string(p), "Gone", "Player" + std::to_string(p)});
  }
  AppendAlias({"Stays", "Here", "Still", "Here"});
  {
    RadioFile radio;
    radio.Open();
    // The first field is the counter. Only the message with counter 30 is expected to remain after
    // the run.
    radio.Append({0, 3, 4, "read already"});
    radio.Append({30, -2, 99, "to all"});
  }
  UniverseImage::IoCounts io;
  std::ostringstream err;
  // Passing io makes the run count its data-file reads and writes. One of each shows that the file
  // was loaded once and replaced once for the whole run.
  ASSERT_EQ(0, RunKtMaint(clock, random, out, err, &io)) << err.str();
  EXPECT_EQ(1, io.FileReads);
  EXPECT_EQ(1, io.FileWrites);

  const std::string report = out.str();
  // find returning 0 pins the banner, with its leading newline, to the very start of the output.
  EXPECT_EQ(0u, report.find("\nKorvex Trader Maintenance program\n"));
  EXPECT_NE(std::string::npos, report.find("\n       (Revision 08/08/91)\n\nThis should be run once per day.\n"));
  EXPECT_TRUE(report.ends_with("\nDaily Maintenance Completed OK\n"));

  DataFile after;
  after.Open();
  ConfigRecord stored = DecodeConfig(after.ReadRecord(1));
  // The stored day equals the fixture's today, which marks the run as done for that day.
  EXPECT_EQ(kToday, stored.LastMaintenanceDay);
  // 85 was written back, and the headquarters then moved into this 30-sector universe.
  EXPECT_GE(stored.XannorHQ, 8);
  EXPECT_LE(stored.XannorHQ, 30);
  // Each deleted player's record has its name length cleared.
  for (int p = 2; p <= 7; ++p) EXPECT_EQ(0, DecodePlayer(after.ReadRecord(p)).NameLength) << p;

  std::vector<AliasEntry> aliases = ReadAliases();
  ASSERT_EQ(1u, aliases.size());
  EXPECT_EQ("Still Here", aliases[0].Alias());
  RadioFile radio;
  radio.Open();
  ASSERT_EQ(1, radio.Count()) << "the read message is compressed away";
  EXPECT_EQ(30, radio.Read(1).Counter);
  std::vector<std::string> news = ReadTextLines(kNewsFileName).value();
  ASSERT_FALSE(news.empty());
  // The time-stamp line opens the news, and player 2's deletion is the line directly after it.
  EXPECT_EQ("12:00:00 03-15-2026: Maintenance Program Ran (Revision 08/08/91)", news.front());
  EXPECT_EQ("  - Gone Player2 deleted from game", news[1]);
  EXPECT_TRUE(dir.Exists("KTSCORE.ASC"));
  // After a successful run, neither the replacement file nor the temp folder may be left in the
  // folder.
  EXPECT_FALSE(dir.Exists("ktdata.dat.new"));
  EXPECT_FALSE(dir.Exists("temp"));
}

// The real KTMAINT killed at random moments: the data file is always the one
// before the run or the one after it, whole.
TEST(MaintKillTest, AKilledRunLeavesTheOldUniverseOrTheNewOne) {
  ScopedTempDir dir;
  { FixtureUniverse universe({50, 1000, 300, 75}); }
  // Each round restores these bytes first, so every kill starts from the same universe.
  const std::string before = dir.Slurp("ktdata.dat");
  // The fixed seed gives the same 25 delays, from 0 to 30000 microseconds, each time the test
  // runs.
  std::mt19937 pick(12345);
  std::uniform_int_distribution<int> delay_us(0, 30000);
  int old_seen = 0, new_seen = 0;
  for (int round = 0; round < 25; ++round) {
    dir.Write("ktdata.dat", before);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child becomes the real program with its output discarded. _exit(127) is reached only if
    // execl returns.
    if (child == 0) {
      ::freopen("/dev/null", "w", stdout);
      ::execl(KTMAINT_PATH, KTMAINT_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // SIGKILL lets the program run no cleanup of its own, so only what is already on disk at that
    // moment counts.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(pick)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Read only after waitpid has reaped the child, so the process can no longer write.
    const std::string now = dir.Slurp("ktdata.dat");
    // A file of any other size fails the round at once.
    ASSERT_EQ(before.size(), now.size()) << "round " << round;
    // Unchanged bytes mean the kill came before the file was replaced.
    if (now == before) {
      ++old_seen;
      continue;
    }
    ++new_seen;
    DataFile file;
    file.Open();
    EXPECT_GT(DecodeConfig(file.ReadRecord(1)).LastMaintenanceDay, 0) << "a replaced file is a finished run";
  }
  // Neither outcome is required to occur. Every round just has to be one of the two.
  EXPECT_EQ(25, old_seen + new_seen);
}

// A day's run is done once: started again the same day it changes nothing
// unless the sysop says --again; a day stamped in the future (a clock once
// set wrong) does not stop the run of today. Web pages asked for are written
// after a run and, without --when-due, when today's run was done already.
TEST(MaintOncePerDayTest, TheDayStampDecidesWhetherTheRunIsDue) {
  constexpr int kToday = 74;  // 15 March 2026, base year 26
  // Each case gives the stored day stamp, the arguments, whether the data file must change,
  // whether the already-ran notice must be the whole output, and whether site/scores.html must be
  // written.
  const struct {
    const char* name;
    double stamp;
    std::vector<std::string> args;
    bool runs;
    bool says_done;
    bool pages = false;
  } kCases[] = {
      {"ran today", kToday, {}, false, true},
      {"ran today, again", kToday, {"--again"}, true, false},
      {"ran today, when due", kToday, {"--when-due"}, false, false},
      {"ran yesterday", kToday - 1, {}, true, false},
      {"ran yesterday, when due", kToday - 1, {"--when-due"}, true, false},
      {"stamped in the future", kToday + 30, {}, true, false},
      {"stamped in the future, when due", kToday + 30, {"--when-due"}, false, false},
      {"ran today, web pages", kToday, {"--web", "site"}, false, true, true},
      {"ran today, when due, web pages", kToday, {"--when-due", "--web", "site"}, false, false, false},
      {"ran yesterday, web pages", kToday - 1, {"--web", "site"}, true, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    {
      FixtureUniverse universe({50, 1000, 300, 75});
      // The stamp is written into record 1 while the fixture is still in scope, so it is part of
      // the saved file.
      universe.file().SetNumber(1, config_field::kLastMaintenanceDay, c.stamp);
    }
    const std::string before = dir.Slurp("ktdata.dat");
    // argv[0] is the program name, as on a real command line, so ParseMaintOptions reads the
    // options from index 1.
    std::vector<char*> argv{const_cast<char*>("KTMAINT")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    MaintOptions options;
    std::string error;
    ASSERT_TRUE(ParseMaintOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    FixedClock clock(Date{2026, 3, 15}, 12 * 3600);
    ScriptedRandom random;
    std::ostringstream out, err;
    EXPECT_EQ(0, RunKtMaintInFolder(options, clock, random, out, err)) << err.str();
    // The bytes changing and the completion line appearing must both agree with c.runs, so a run
    // that only half happened fails.
    EXPECT_EQ(c.runs, before != dir.Slurp("ktdata.dat"));
    EXPECT_EQ(c.runs, out.str().find("Daily Maintenance Completed OK") != std::string::npos);
    // The notice must be the entire output, so "ran today" fails if anything else was printed.
    EXPECT_EQ(c.says_done, out.str() == "The maintenance already ran today (day 74); nothing was changed. "
                                        "KTMAINT --again runs it once more.\n")
        << out.str();
    EXPECT_EQ(c.pages, dir.Exists("site/scores.html"));
    if (c.runs) {
      // Only cases that ran are checked for the new stamp, because the others must keep the stamp
      // they started with.
      DataFile after = OpenDataFile();
      EXPECT_EQ(kToday, after.GetNumber(1, config_field::kLastMaintenanceDay));
    }
  }
}

// The real KTMAINT with its output in a file of the folder.
pid_t StartKtMaint(const std::vector<std::string>& args) {
  // In the child, stdout goes to maint.out and stderr is appended to the same file, so one read
  // sees both. The arguments follow the program path, and a null ends the list for execv.
  pid_t child = ::fork();
  if (child == 0) {
    ::freopen("maint.out", "w", stdout);
    ::freopen("maint.out", "a", stderr);
    std::vector<char*> argv{const_cast<char*>(KTMAINT_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KTMAINT_PATH, argv.data());
    ::_exit(127);
  }
  return child;
}

// Blocks until the child ends. Returns its exit code, or -1 if it ended some other way, such as by
// a signal.
int ExitStatusOf(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// KTMAINT started while a caller is in the game waits for the call to end and
// then runs; with no time left to wait it gives up and changes nothing.
TEST(MaintLockTest, ARunWaitsForTheGameInUseOrGivesUpChangingNothing) {
  ScopedTempDir dir;
  { FixtureUniverse universe({50, 1000, 300, 75}); }
  const std::string before = dir.Slurp("ktdata.dat");
  // Taking the game lock in this folder plays a caller who is still in the game.
  std::optional<GameLock> call = GameLock::TryTake(".");
  ASSERT_TRUE(call);

  // With zero minutes to wait, the program gives up at once with exit 1, says the game is in use
  // and leaves the data file alone.
  EXPECT_EQ(1, ExitStatusOf(StartKtMaint({"--wait", "0"})));
  EXPECT_NE(std::string::npos, dir.Slurp("maint.out").find("still in use")) << dir.Slurp("maint.out");
  EXPECT_EQ(before, dir.Slurp("ktdata.dat"));

  pid_t waiting = StartKtMaint({"--wait", "10"});
  // Polls the shared output file every 50 ms until the program says it is waiting, or until
  // kPatienceMs has passed. The lock is then released only after the program has seen it taken.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (dir.Slurp("maint.out").find("waiting for it to end") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(before, dir.Slurp("ktdata.dat")) << "nothing changes while the call goes on";
  call.reset();  // the caller leaves
  // Once the lock is free, the waiting program must finish with exit 0 and change the data file.
  EXPECT_EQ(0, ExitStatusOf(waiting)) << dir.Slurp("maint.out");
  EXPECT_NE(std::string::npos, dir.Slurp("maint.out").find("Daily Maintenance Completed OK"));
  EXPECT_NE(before, dir.Slurp("ktdata.dat"));
}

// KTMAINT --help prints the options and runs nothing, on a universe whose
// run is due.
TEST(MaintLockTest, HelpPrintsTheOptionsAndRunsNothing) {
  ScopedTempDir dir;
  {
    FixtureUniverse universe({50, 1000, 300, 75});
    // Day 1 makes a run due, so an unchanged file shows that --help itself stopped the run.
    universe.file().SetNumber(1, config_field::kLastMaintenanceDay, 1);
  }
  const std::string before = dir.Slurp("ktdata.dat");
  EXPECT_EQ(0, ExitStatusOf(StartKtMaint({"--help"})));
  const std::string said = dir.Slurp("maint.out");
  // Each option and the exit-status section must appear somewhere in the usage text.
  for (const char* text : {"Usage: KTMAINT", "--when-due", "--again", "--wait MINUTES", "--web DIR", "--web-map",
                           "Exit status:"})
    EXPECT_NE(std::string::npos, said.find(text)) << text << " in: " << said;
  EXPECT_EQ(std::string::npos, said.find("Daily Maintenance")) << said;
  EXPECT_EQ(before, dir.Slurp("ktdata.dat"));
}

}  // namespace
}  // namespace kt::testing
