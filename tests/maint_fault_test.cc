// Whole KTMAINT runs killed, out of disk space or meeting a lasting I/O error
// at every write: once the next program has opened the game, every file
// belongs to the universe before the run or to the one after it, what the
// run said is true, and a finished run is never run again the same day.
// Damaged and unreadable data: one clear line, and the day still runs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "gamedata/alias_file.h"
#include "gamedata/data_file_check.h"
#include "gamedata/fields.h"
#include "gamedata/file_set.h"
#include "gamedata/game_lock.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"
#include "maint/maint_run.h"
#include "tests/fixture_universe.h"
#include "tests/game_owner.h"
#include "tests/temp_dir.h"
#include "tests/universe_consistency.h"
#include "tests/write_faults.h"

namespace kt::testing {
namespace {

constexpr Date kToday{2026, 3, 15};
const char* const kGameFiles[] = {"ktdata.dat", "ktname.dat", "ktmesg.dat", "ktrmsg.dat", "KTSCORE.ASC"};

using Files = std::map<std::string, std::string>;

Files GameFiles(const ScopedTempDir& dir) {
  Files files;
  for (const char* name : kGameFiles) files[name] = dir.Exists(name) ? dir.Slurp(name) : "(none)";
  return files;
}

void PutGameFiles(const ScopedTempDir& dir, const Files& files) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry);
  for (const auto& [name, bytes] : files)
    if (bytes != "(none)") dir.Write(name, bytes);
}

// A universe with something for every file of the run to change: a dead
// player to delete (his alias line goes), a cloak that runs out (a radio
// message), a read message to compress away, news, an old scoreboard.
void MakeGame() {
  FixtureUniverse u({50, 1000, 300, 75});
  PlayerRecord gone = u.AddPlayer(3, "Gone Player", 9);
  gone.KilledBy = 4;
  gone.LastCallDay = 3;
  gone.Sector = 0;
  u.PutPlayer(3, gone);
  PlayerRecord cloaked = u.AddPlayer(4, "Star Lord", 12);
  cloaked.Cloak = -1;
  u.PutPlayer(4, cloaked);
  AppendAlias({"Real", "Gone", "Gone", "Player"});
  AppendAlias({"Ann", "Lee", "Star", "Lord"});
  RadioFile radio;
  radio.Open();
  radio.Append({0, 4, 3, "read already"});
  radio.Append({30, -2, 4, "to all"});
  AppendNews("an old line of news");
  WriteLines("KTSCORE.ASC", {"the old scoreboard"});
}

int RunMaint(std::string& said) {
  FixedClock clock(kToday, 12 * 3600);
  SeededRandom random(5);
  MaintOptions options;
  options.WaitSeconds = 0;
  std::ostringstream out, err;
  const int status = RunKtMaintInFolder(options, clock, random, out, err);
  said = out.str() + err.str();
  return status;
}

bool Says(const std::string& said, const std::string& what) { return said.find(what) != std::string::npos; }

TEST(MaintFaultTest, EveryWriteOfAWholeRunKilledOrFailingLeavesOneGameAndNoSecondRun) {
  ScopedTempDir dir;
  MakeGame();
  const Files before = GameFiles(dir);
  const FaultedRun whole = RunWithWriteFault(WriteFault::kKill, 0, RunMaint);
  ASSERT_EQ(0, whole.exit_status) << whole.said;
  const Files after = GameFiles(dir);
  for (const char* name : kGameFiles) ASSERT_NE(before.at(name), after.at(name)) << name << " is changed by the run";
  ASSERT_GE(whole.writes, 13) << "five new files, the manifest written and renamed, five renames, its removal";

  for (const NamedWriteFault& f : kWriteFaults) {
    for (int k = 1; k <= whole.writes; ++k) {
      SCOPED_TRACE(std::string(f.name) + " at write " + std::to_string(k));
      PutGameFiles(dir, before);
      const FaultedRun run = RunWithWriteFault(f.fault, k, RunMaint);
      if (f.fault != WriteFault::kKill) {
        EXPECT_EQ(1, run.exit_status) << run.said;
      }
      {
        // The next program opens the game: a whole universe of the right layout.
        DataFile next;
        next.OpenExisting();
        EXPECT_EQ(std::nullopt, CheckDataFile(next));
        ExpectUniverseConsistent(next, DecodeConfig(next.ReadRecord(1)));
      }
      const Files now = GameFiles(dir);
      const bool old_game = now == before, new_game = now == after;
      EXPECT_TRUE(old_game || new_game) << "every file of one game";
      if (Says(run.said, kRunUndoneText)) {
        EXPECT_TRUE(old_game) << run.said;
      }
      if (Says(run.said, kRunCommittedText) || Says(run.said, "Daily Maintenance Completed OK")) {
        EXPECT_TRUE(new_game) << run.said;
      }

      // Run again the same day, as the sysop might.
      std::string said;
      EXPECT_EQ(0, RunMaint(said)) << said;
      EXPECT_EQ(after, GameFiles(dir));
      EXPECT_EQ(new_game, Says(said, "The maintenance already ran today (day 74); nothing was changed."))
          << said;
    }
  }
}

// A damaged planet whose growth cannot be stored keeps its old value, is
// named with its field, and the rest of the universe has its day.
TEST(MaintFaultTest, AValueTooLargeToStoreIsKeptAndNamedAndTheDayRuns) {
  const struct {
    const char* field;
    int offset;
  } kFields[] = {
      {"bank", planet_field::kBank},
      {"ground forces", planet_field::kGroundForces},
  };
  for (const auto& c : kFields) {
    SCOPED_TRACE(c.field);
    ScopedTempDir dir;
    {
      FixtureUniverse u({50, 1000, 300, 75});
      for (int n : {2, 3}) {
        PlanetRecord p;
        p.Name = "Terra" + std::to_string(n);
        p.NameLength = 6;
        p.UpdateDay = 64;  // ten days ago
        p.Production = {10, 10, 10};
        p.Bank = 1000;
        p.GroundForces = 100;
        Record r = u.file().ReadRecord(u.config().PlanetRecord(n));
        EncodePlanet(p, r);
        if (n == 2) SetNumber(r, c.offset, 1.7e38);
        u.file().WriteRecord(u.config().PlanetRecord(n), r);
      }
    }
    std::string said;
    ASSERT_EQ(0, RunMaint(said)) << said;
    EXPECT_TRUE(Says(said, "Daily Maintenance Completed OK"));
    EXPECT_TRUE(Says(said, "Damaged value: ktdata.dat record 1353 (planet 2), " + std::string(c.field) + " (bytes " +
                               std::to_string(c.offset) + "-" + std::to_string(c.offset + 3) + "):"))
        << said;
    EXPECT_TRUE(Says(said, "is too large to store; it keeps its old value 1.7E+38.")) << said;
    DataFile after = OpenDataFile();
    EXPECT_FLOAT_EQ(1.7e38, static_cast<float>(after.GetNumber(after.RecordCount() - 73, c.offset)));
    const PlanetRecord healthy = DecodePlanet(after.ReadRecord(after.RecordCount() - 72));
    EXPECT_EQ(1500, healthy.Bank) << "the other planets grow as every day";
    EXPECT_EQ(74, DecodeConfig(after.ReadRecord(1)).LastMaintenanceDay);
  }
}

// An unreadable data file or journal: the real KTMAINT says which and why
// in one line and ends with 1, never with an abort, and writes nothing.
TEST(MaintFaultTest, AnUnreadableDataFileIsNamedWithItsReason) {
  const struct {
    const char* name;
    std::function<void()> damage;
    const char* line;
  } kCases[] = {
      {"ktdata.jnl a folder", [] { ::mkdir("ktdata.jnl", 0755); },
       "KTMAINT: Refused: ktdata.jnl is a link or not a plain file. Nothing was changed.\n"},
      {"ktdata.dat a folder",
       [] {
         std::filesystem::remove("ktdata.dat");
         std::filesystem::create_directories("ktdata.dat/x");
       },
       "KTMAINT: Refused: ktdata.dat is a link or not a plain file. Nothing was changed.\n"},
      {"ktdata.dat without permissions", [] { ::chmod("ktdata.dat", 0); },
       "KTMAINT: The game file ktdata.dat is not writable by user "},  // ... who runs KTMAINT: give that user ...
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (::geteuid() == 0 && std::string(c.name).ends_with("permissions")) continue;  // root reads it all the same
    ScopedTempDir dir;
    { FixtureUniverse u({50, 1000, 300, 75}); }
    c.damage();
    std::map<std::string, std::string> before;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
      before[e.path().string()] = e.is_regular_file() ? "file" : "folder";
    const pid_t child = ::fork();
    if (child == 0) {
      ::freopen("/dev/null", "w", stdout);
      ::freopen((dir.path().parent_path() / (dir.path().filename().string() + ".err")).c_str(), "w", stderr);
      ::execl(KTMAINT_PATH, KTMAINT_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(1, WEXITSTATUS(status));
    const std::filesystem::path err_file = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    std::ifstream err_in(err_file);
    const std::string err((std::istreambuf_iterator<char>(err_in)), {});
    std::filesystem::remove(err_file);
    if (std::string(c.line).ends_with("user ")) {
      EXPECT_TRUE(err.starts_with(c.line)) << err;
      EXPECT_TRUE(err.ends_with(", who runs KTMAINT: give that user write access to it. Nothing was changed.\n")) << err;
    } else {
      EXPECT_EQ(c.line, err);
    }
    std::map<std::string, std::string> after;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
      after[e.path().string()] = e.is_regular_file() ? "file" : "folder";
    // The game lock's node file is made (empty, only ever locked) before
    // the data file is opened.
    const std::filesystem::path nodes = dir.path() / kNodeLockFileName;
    if (after.erase(nodes.string())) {
      EXPECT_EQ(std::filesystem::file_size(nodes), 0u);
    }
    EXPECT_EQ(before, after);
  }
}

// Runs the real KTMAINT in the current folder: its exit status (-1 when it
// did not exit) and what it said on standard error. `preload` is a library
// preloaded into it (the fault shim), or null.
std::pair<int, std::string> RunRealMaint(const std::vector<std::string>& args = {}, const char* preload = nullptr) {
  const std::string err_path = std::filesystem::current_path().string() + ".err";
  const pid_t child = ::fork();
  if (child == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen(err_path.c_str(), "w", stderr);
    if (preload) {
      ::setenv("LD_PRELOAD", preload, 1);
      ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    std::vector<char*> argv = {const_cast<char*>(KTMAINT_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KTMAINT_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ifstream err_in(err_path);
  const std::string err((std::istreambuf_iterator<char>(err_in)), {});
  std::filesystem::remove(err_path);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// A link planted under any name the night's run creates or replaces points
// at a file outside the game folder: the file is never written, and a link
// where a game file should be is refused in one line naming it.
TEST(MaintFaultTest, LinksPlantedUnderEveryNameTheRunWritesAreNeverFollowed) {
  const char* const kNamesWritten[] = {"ktdata.jnl",        "ktnodes.lck",    "ktfiles.jnl",     "ktfiles.jnl.new",
                                       "ktdata.dat.new",    "ktname.dat.new", "ktmesg.dat.new",  "ktrmsg.dat.new",
                                       "KTSCORE.ASC.new",   "ktmesg.dat",     "ktname.dat",      "KTSCORE.ASC",
                                       "ktmesg.dat.append", "KTSCORE.ASC.tmp"};
  for (const char* name : kNamesWritten) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    const std::filesystem::path outside = dir.path().string() + ".outside";
    { std::ofstream(outside) << "precious"; }
    MakeGame();
    std::filesystem::remove(name);
    std::filesystem::create_symlink(outside, name);
    const auto [status, err] = RunRealMaint();
    std::ifstream in(outside);
    EXPECT_EQ("precious", std::string((std::istreambuf_iterator<char>(in)), {}));
    std::filesystem::remove(outside);
    // Refused, or not a name this run uses (a stray temporary name of
    // another program), or removed and made anew.
    if (status != 0) {
      EXPECT_EQ(1, status);
      EXPECT_TRUE(std::filesystem::is_symlink(name));
      EXPECT_TRUE(Says(err, std::string("Refused: ") + name + " is a link or not a plain file.")) << err;
    }
  }
}

// A link where a game file the run reads should be (to a copy outside, so
// the game would read as before) is refused in one line naming it, before
// anything is read through it or written.
TEST(MaintFaultTest, LinksWhereTheGamesFilesShouldBeAreRefusedBeforeAnyRead) {
  for (const char* name : {"ktdata.dat", "ktname.dat", "ktmesg.dat", "ktrmsg.dat", "ktfiles.jnl"}) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    MakeGame();
    if (!dir.Exists(name)) dir.Write(name, "KTFILES1\n0\n");
    const std::filesystem::path outside = dir.path().string() + ".outside";
    std::filesystem::rename(name, outside);
    std::filesystem::create_symlink(outside, name);
    const Files before = GameFiles(dir);
    const auto [status, err] = RunRealMaint();
    EXPECT_EQ(1, status);
    EXPECT_TRUE(Says(err, std::string("Refused: ") + name + " is a link or not a plain file.")) << err;
    EXPECT_EQ(before, GameFiles(dir));
    EXPECT_TRUE(std::filesystem::is_symlink(name));
    std::filesystem::remove(outside);
  }
}

// Root's night run on a game the door's user owns: every file it replaces
// keeps its owner, group and permissions, and a new one takes the folder's,
// as does the web folder it makes and the pages in it.
TEST(MaintFaultTest, RootsRunLeavesEveryFileToTheGamesOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ScopedTempDir dir;
  MakeGame();
  GiveGameToTheDoorsUser(dir.path());
  const auto [status, err] = RunRealMaint({"--web", "pages"});
  ASSERT_EQ(0, status) << err;
  ASSERT_TRUE(dir.Exists("pages/index.html"));
  ExpectGameStillTheDoorsUsers(dir.path());
}

#ifdef IO_FAULT_PRELOAD
// The real KTMAINT whose writes to its new files fail with EIO, once or for
// good, or whose flush of one of them fails (the new files are flushed
// together just before the set is committed): it says the universe is as
// it was, and it is, and no manifest or new file is left behind; the next
// run completes.
TEST(MaintFaultTest, TheRealProgramMeetingWriteErrorsSaysTheUniverseIsAsItWas) {
  for (const char* fault : {"filewrite 1", "filewrite 100000", "filesync 1", "filesync 4"}) {
    SCOPED_TRACE(fault);
    ScopedTempDir dir;
    MakeGame();
    const Files before = GameFiles(dir);
    dir.Write("io-faults", fault);
    const auto [status, err] = RunRealMaint({}, IO_FAULT_PRELOAD);
    EXPECT_EQ(1, status);
    EXPECT_TRUE(Says(err, "Input/output error\n" + std::string(kRunUndoneText) + "\n")) << err;
    std::filesystem::remove("io-faults");
    EXPECT_EQ(before, GameFiles(dir));
    for (const char* name : kGameFiles) EXPECT_FALSE(dir.Exists(std::string(name) + ".new")) << name;
    EXPECT_FALSE(dir.Exists(kFileSetManifestName));

    std::string said;
    EXPECT_EQ(0, RunMaint(said)) << said;
  }
}

// The real KTMAINT whose flush of the game folder fails (the disk cannot
// say the new names are kept): it stops naming the folder, the universe is
// as it was and nothing of the run is left behind.
TEST(MaintFaultTest, TheRealProgramMeetingAFolderFlushErrorStopsWithTheOldUniverse) {
  ScopedTempDir dir;
  MakeGame();
  dir.Write("ktnodes.lck", "");  // as a game that was played has it: the first flush is the set's
  const Files before = GameFiles(dir);
  dir.Write("io-faults", "foldersync 1");
  const auto [status, err] = RunRealMaint({}, IO_FAULT_PRELOAD);
  EXPECT_EQ(1, status);
  EXPECT_TRUE(Says(err, "KTMAINT: cannot flush the folder . to disk: Input/output error\n" +
                            std::string(kRunUndoneText) + "\n"))
      << err;
  EXPECT_FALSE(dir.Exists("io-faults")) << "the flush was never made";
  EXPECT_EQ(before, GameFiles(dir));
  for (const char* name : kGameFiles) EXPECT_FALSE(dir.Exists(std::string(name) + ".new")) << name;
  EXPECT_FALSE(dir.Exists(kFileSetManifestName));
}

// The real KTMAINT meeting a kill, an I/O error, a full disk or a write cut
// short at each of its writes in turn: the next program to open the game
// finds the old files or the new ones, never a mix, and no file torn.
TEST(MaintFaultTest, TheRealProgramAtEveryWriteUnderEveryFaultLeavesTheOldFilesOrTheNew) {
  for (const std::string mode : {"kill", "eio", "enospc", "short"}) {
    for (int k = 1;; ++k) {
      SCOPED_TRACE(mode + " at write " + std::to_string(k));
      ASSERT_LT(k, 200) << "the fault is never met";
      ScopedTempDir dir;
      MakeGame();
      const Files before = GameFiles(dir);
      dir.Write("io-faults", "at " + mode + " " + std::to_string(k));
      const int status = RunRealMaint({}, IO_FAULT_PRELOAD).first;
      const bool fired = dir.Exists("io-faults.fired");
      std::filesystem::remove("io-faults");
      std::filesystem::remove("io-faults.fired");
      { DataFile next = OpenDataFile(); }  // the next program settles what was left
      const Files now = GameFiles(dir);
      if (now.at("ktdata.dat") == before.at("ktdata.dat")) {
        EXPECT_EQ(before, now) << "the old data file with other new files";
      } else {
        for (const char* name : {"ktname.dat", "ktmesg.dat", "ktrmsg.dat"})
          EXPECT_NE(before.at(name), now.at(name)) << name << ": an old file with the new data file";
        DataFile data = OpenDataFile();
        ExpectUniverseConsistent(data, DecodeConfig(data.ReadRecord(1)));
      }
      EXPECT_EQ(0u, now.at("ktdata.dat").size() % kRecordSize);
      EXPECT_FALSE(dir.Exists(kFileSetManifestName));
      if (!fired) {
        EXPECT_EQ(0, status);
        EXPECT_NE(before, now);
        EXPECT_GT(k, 5) << "the run writes more than this";
        break;
      }
    }
  }
}
#endif

}  // namespace
}  // namespace kt::testing
