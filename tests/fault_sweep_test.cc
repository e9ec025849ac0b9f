// The real programs met with a kill, an I/O error, a full disk or a write cut
// short at each of their writes in turn (io_fault_preload.cc): a call that
// plays through a broad set of actions, KT-INIT and KTREINIT over it, and
// KTSYSOP's writing commands; and KT-INIT whose output is cut. Clock and draws are fixed, so a run without faults shows every
// state the game may be left in: after each faulted run the next program to
// open the game finds ktdata.dat byte for byte as one of them (each action
// done or not begun), the game's consistency check clean and the side files
// in whole lines and records.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/data_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "tests/game_folder.h"
#include "tests/patience.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

constexpr const char* kFaultFile = "io-faults";  // read by io_fault_preload.cc
constexpr const char* kFiredFile = "io-faults.fired";
constexpr const char* kMoment = "2026-03-14 12:00:00";

using Files = std::map<std::string, std::string>;

// A question the program asks and the keys typed to it.
struct Step {
  std::string question;
  std::string keys;
};

// The call: fighters bought at Earth, two ports (buy, then sell and buy),
// the second port bought, a cruise missile, fighters left in a sector, a
// sensor robot, a planet bought, landed on, given cargo and fighters, its
// bank used and ore taken back, a radio message to all, a new team, and out.
const std::vector<Step> kCall = {
    {"Main Command (?=Help)? ", "P\r"},
    {"Buy Which Item? -=>", "4\r"},
    {"Buy how many fighters? [0]?", "2\r"},
    {"Buy Which Item? -=>", "0\r"},
    {"Main Command (?=Help)? ", "M\r"},
    {"Move to which sector? ", "3\r"},
    {"Main Command (?=Help)? ", "P\r"},
    {"How many holds of Organics do you want to buy [", "\r"},
    {"Do you agree? [Y/n]", "Y\r"},
    {"Main Command (?=Help)? ", "M\r"},
    {"Move to which sector? ", "5\r"},
    {"Main Command (?=Help)? ", "P\r"},
    {"How many holds of Organics do you want to sell [", "\r"},
    {"Do you agree? [Y/n]", "Y\r"},
    {"How many holds of Ore do you want to buy [", "\r"},
    {"Do you agree? [Y/n]", "Y\r"},
    {"Main Command (?=Help)? ", "B\r"},
    {"Do you wish to buy it? [y/N]", "Y\r"},
    {"Main Command (?=Help)? ", "!\r"},
    {"to what sector? [ 1 to 1000 ] ?", "16\r"},
    {"Send how many? [0] ?", "1\r"},
    {"Main Command (?=Help)? ", "M\r"},
    {"Move to which sector? ", "14\r"},
    {"Main Command (?=Help)? ", "F\r"},
    {"How many fighters do you want defending this sector?", "5\r"},
    {"Main Command (?=Help)? ", "R\r"},
    {"to what sector? [ 1 to 1000 ] ?", "16\r"},
    {"Main Command (?=Help)? ", "L\r"},
    {"Do you wish to buy a planet(Y/N) [N]? ", "Y\r"},
    {"What do you want to name this planet? -=>", "new eden\r"},
    {"Is this OK? (Y/n) [Y] ?", "\r"},
    {"Main Command (?=Help)? ", "L\r"},
    {"Planet command (?=help) [A] ?", "T\r"},
    {"-=>", "C\r"},
    {"Planet command (?=help) [A] ?", "T\r"},
    {"-=>", "F\r"},
    {"Transfer how many -=>", "3\r"},
    {"Planet command (?=help) [A] ?", "B\r"},
    {"Available ->", "1000\r"},
    {"Planet command (?=help) [A] ?", "1\r"},
    {"How much [", "2\r"},
    {"Planet command (?=help) [A] ?", "L\r"},
    {"Main Command (?=Help)? ", "C\r"},
    {"Computer command (?=help)? ", "5\r"},
    {"or 'ALL' or 'TEAM'? ", "all\r"},
    {"-=> ", "Star Fleet is hiring\r"},
    {"-=> ", "\r"},
    {"OK to send? ([Y]/n) ?", "Y\r"},
    {"Computer command (?=help)? ", "1\r"},
    {"Main Command (?=Help)? ", "T\r"},
    {"Team Command? ", "2\r"},
    {"Pick a name for your Team (41 chars. max)? ", "star fleet\r"},
    {"(4 Chars.) :", "abcd\r"},
    {"Team Command? ", "1\r"},
    {"Main Command (?=Help)? ", "Q\r"},
    {"Are you sure (Y/N)? ", "Y\r"},
};

// Until `text` is shown, or the program has ended without it.
bool Reach(PtyProcess& p, const std::string& text) {
  for (int waited = 0; waited < testing::kPatienceMs; waited += 20) {
    if (p.Expect(text, 20)) return true;
    if (p.Ended()) return p.Expect(text, 0);
  }
  return false;
}

// Every regular file of the folder by name.
Files FolderFiles(const ScopedTempDir& dir) {
  Files files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.is_regular_file()) files[e.path().filename().string()] = dir.Slurp(e.path().filename().string());
  return files;
}

void PutFolderFiles(const ScopedTempDir& dir, const Files& files) {
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
  for (const auto& [name, bytes] : files) dir.Write(name, bytes);
}

// `argv` run in the current directory with `input` on its standard input,
// its output dropped; with `faults`, the fault shim preloaded. Its exit status.
int RunProgram(const std::vector<std::string>& argv, const std::string& input, bool faults) {
  {
    std::ofstream("program.in", std::ios::binary) << input;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (!::freopen("program.in", "r", stdin) || !::freopen("/dev/null", "w", stdout) ||
        !::freopen("/dev/null", "w", stderr))
      ::_exit(126);
    if (faults) {
      ::setenv("LD_PRELOAD", IO_FAULT_PRELOAD, 1);
      ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::remove("program.in");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A played game (a new trader with money to spend) and the means to sweep
// a program's writes over it.
// What a run whose output was cut came to: its exit status (-1 when a
// signal ended it) and the bytes it showed before the cut.
struct CutRun {
  int status = -1;
  size_t shown = 0;
};

// `argv` run in the current directory with `input`, its output read until
// `cut` bytes have come (or its end) and then closed.
CutRun RunCutProgram(const std::vector<std::string>& argv, const std::string& input, size_t cut) {
  {
    std::ofstream("program.in", std::ios::binary) << input;
  }
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    if (!::freopen("program.in", "r", stdin) || ::dup2(out[1], 1) < 0 || !::freopen("/dev/null", "w", stderr))
      ::_exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  CutRun run;
  char buf[4096];
  while (run.shown < cut) {
    const ssize_t n = ::read(out[0], buf, std::min(sizeof buf, cut - run.shown));
    if (n <= 0) break;
    run.shown += static_cast<size_t>(n);
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::remove("program.in");
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class SweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KT_TEST_CLOCK", kMoment, 1);
    testing::MakeGameFolder();
    testing::WriteLocalDropFile("Ann", "Lee");
    auto kt = Call(false);
    for (const Step& step : std::vector<Step>{{"-+> ", "Nova Star\r"},
                                              {"Is this OK (Y/[N])? ", "Y\r"},
                                              {"Do you want instructions (Y/N) [N]? ", "N\r"},
                                              {"Main Command (?=Help)? ", "Q\rY\r"}}) {
      ASSERT_TRUE(kt->Expect(step.question)) << kt->Output();
      kt->Send(step.keys);
    }
    ASSERT_EQ(0, kt->Wait()) << kt->Output();
    DataFile f = OpenDataFile();
    Record r = f.ReadRecord(2);
    PlayerRecord p = DecodePlayer(r);
    p.Credits = 1000000;
    p.Holds = 20;
    p.Fighters = 30;
    p.Missiles = 1;
    EncodePlayer(p, r);
    f.WriteRecord(2, r);
  }
  void TearDown() override { ::unsetenv("KT_TEST_CLOCK"); }

  std::unique_ptr<PtyProcess> Call(bool faults, const std::string& drop_file = "DORINFO1.DEF") {
    std::vector<std::string> argv;
    if (faults) argv = {"env", std::string("LD_PRELOAD=") + IO_FAULT_PRELOAD, "ASAN_OPTIONS=verify_asan_link_order=0"};
    argv.push_back(KT_BINARY);
    argv.push_back(drop_file);
    return std::make_unique<PtyProcess>(argv, dir_.path().string());
  }

  // A call of `steps`; without faults every question must come, and the
  // data file is kept at each of them (every action before it committed).
  void PlayCall(bool faults, const std::vector<Step>& steps = kCall, const std::string& drop_file = "DORINFO1.DEF") {
    auto kt = Call(faults, drop_file);
    for (const Step& step : steps) {
      if (!Reach(*kt, step.question)) {
        ASSERT_TRUE(faults) << step.question << "\n" << kt->Output();
        break;
      }
      if (!faults) whole_.insert(dir_.Slurp("ktdata.dat"));
      kt->Send(step.keys);
    }
    const int status = kt->Wait();
    if (!faults) {
      ASSERT_EQ(0, status) << kt->Output();
      whole_.insert(dir_.Slurp("ktdata.dat"));
    }
  }

  // Runs `run` on the folder as `before`, meeting `mode` at write 1, 2, ...
  // until a run that meets none; after each, the next program to open the
  // game must find it whole. The count of the run's writes.
  template <typename Run>
  int Sweep(const std::string& mode, const Files& before, Run run) {
    int writes = 0;
    for (int k = 1; !HasFailure(); ++k) {
      SCOPED_TRACE(mode + " at write " + std::to_string(k));
      if (k > 5000) {
        ADD_FAILURE() << "the fault is never met";
        break;
      }
      PutFolderFiles(dir_, before);
      dir_.Write(kFaultFile, "at " + mode + " " + std::to_string(k));
      run();
      const bool fired = dir_.Exists(kFiredFile);
      std::filesystem::remove(kFaultFile);
      std::filesystem::remove(kFiredFile);
      if (!fired) break;
      writes = k;
      ExpectWholeGame(mode == "kill");
    }
    PutFolderFiles(dir_, before);
    return writes;
  }

  // The next program opens the game: ktdata.dat is one of the whole states,
  // the check is clean, the side files end in whole lines and records. A
  // killed program may leave the new files of a set it never committed,
  // which the check names and `mend` removes.
  void ExpectWholeGame(bool killed) {
    { DataFile next = OpenDataFile(); }
    EXPECT_EQ(1u, whole_.count(dir_.Slurp("ktdata.dat"))) << "ktdata.dat is no whole state";
    const std::string check = std::string(KTSYSOP_BINARY) + " check > check.out 2>&1";
    const int status = std::system(check.c_str());
    std::istringstream said(dir_.Slurp("check.out"));
    std::filesystem::remove("check.out");
    for (std::string line; std::getline(said, line);) {
      const bool leftover = line.ends_with(" is left behind by a program cut short before it put its files in place");
      if (line == "No faults found." || line.ends_with(" found.") || (killed && leftover) || line == tolerated_) continue;
      ADD_FAILURE() << "KTSYSOP check: " << line << " (status " << status << ")";
    }
    for (const char* text : {"ktmesg.dat", "ktname.dat"}) {
      const std::string bytes = dir_.Slurp(text);
      EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << text;
    }
    EXPECT_EQ(0u, dir_.Slurp(kRadioFileName).size() % kRadioRecordSize);
  }

  // Once the next program has opened the game, the side files belong to
  // the same game as ktdata.dat: the old one or the new.
  void ExpectFilesOfOneGame(const Files& old_files, const Files& new_files) {
    { DataFile next = OpenDataFile(); }
    const Files now = FolderFiles(dir_);
    const Files& like = now.at("ktdata.dat") == old_files.at("ktdata.dat") ? old_files : new_files;
    for (const char* name : {"ktname.dat", "ktmesg.dat", "ktrmsg.dat"})
      EXPECT_EQ(like.count(name) ? like.at(name) : "", now.count(name) ? now.at(name) : "") << name;
  }

  ScopedTempDir dir_;
  std::string tolerated_;  // a line of the check a test accepts
  std::set<std::string> whole_;  // every state ktdata.dat may be found in
};

class FaultSweepTest : public SweepTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FaultSweepTest, EveryActionOfACallIsDoneOrNotBegun) {
  const Files before = FolderFiles(dir_);
  PlayCall(false);
  ASSERT_FALSE(HasFailure());
  EXPECT_GT(Sweep(GetParam(), before, [&] { PlayCall(true); }), 100)
      << "the call writes more than this";
}

// A new caller's first call: his new ship is made whole or not at all. His
// alias line is written first, on its own: cut off before the ship, it
// stays without a player record until his next call makes the ship.
TEST_P(FaultSweepTest, ANewPlayerIsWholeOrNotThere) {
  tolerated_ = "ktname.dat line 3 names \"Red Baron\", who has no player record";
  const std::vector<Step> first = {{"-+> ", "Red Baron\r"},
                                   {"Is this OK (Y/[N])? ", "Y\r"},
                                   {"Do you want instructions (Y/N) [N]? ", "N\r"},
                                   {"Main Command (?=Help)? ", "Q\r"},
                                   {"Are you sure (Y/N)? ", "Y\r"}};
  testing::WriteLocalDropFile("Bob", "Ray", "DORINFO2.DEF");
  const Files before = FolderFiles(dir_);
  PlayCall(false, first, "DORINFO2.DEF");
  ASSERT_FALSE(HasFailure());
  const Files after = FolderFiles(dir_);
  EXPECT_GT(Sweep(GetParam(), before,
                  [&] {
                    PlayCall(true, first, "DORINFO2.DEF");
                    const std::string aliases = dir_.Slurp("ktname.dat");
                    EXPECT_TRUE(aliases == before.at("ktname.dat") || aliases == after.at("ktname.dat"));
                  }),
            10);
}

// KTREINIT by hand: the old game or the new one, whole, at each of its
// writes (the backup, the new files written in one piece each, the set put
// in place).
TEST_P(FaultSweepTest, ReinitLeavesTheOldGameOrTheNew) {
  const std::vector<std::string> reinit = {KTREINIT_BINARY};
  whole_.insert(dir_.Slurp("ktdata.dat"));
  const Files old_files = FolderFiles(dir_);
  ASSERT_EQ(0, RunProgram(reinit, "Y\n", false));
  whole_.insert(dir_.Slurp("ktdata.dat"));
  const Files new_files = FolderFiles(dir_);
  EXPECT_GT(Sweep(GetParam(), old_files,
                  [&] {
                    RunProgram(reinit, "Y\n", true);
                    ExpectFilesOfOneGame(old_files, new_files);
                  }),
            5);
}

// KT-INIT over a played game: the old game or the new one, whole, at each
// of its writes (the backup, the new files, the set put in place).
TEST_P(FaultSweepTest, InitLeavesTheOldGameOrTheNew) {
  const std::vector<std::string> init = {KT_INIT_BINARY};
  whole_.insert(dir_.Slurp("ktdata.dat"));
  const Files old_files = FolderFiles(dir_);
  ASSERT_EQ(0, RunProgram(init, "Y\n\n", false));
  whole_.insert(dir_.Slurp("ktdata.dat"));
  const Files new_files = FolderFiles(dir_);
  EXPECT_GT(Sweep(GetParam(), old_files,
                  [&] {
                    RunProgram(init, "Y\n\n", true);
                    ExpectFilesOfOneGame(old_files, new_files);
                  }),
            5);
}

// KTSYSOP's writing commands: the player as he was or as changed.
TEST_P(FaultSweepTest, SysopWritingCommandsChangeWholeOrNotAtAll) {
  for (const std::vector<std::string>& command : {std::vector<std::string>{KTSYSOP_BINARY, "set", "2", "credits", "5"},
                                                 std::vector<std::string>{KTSYSOP_BINARY, "delete", "2", "--yes"}}) {
    SCOPED_TRACE(command[1]);
    whole_ = {dir_.Slurp("ktdata.dat")};
    const Files before = FolderFiles(dir_);
    ASSERT_EQ(0, RunProgram(command, "", false));
    whole_.insert(dir_.Slurp("ktdata.dat"));
    const Files after = FolderFiles(dir_);
    EXPECT_GT(Sweep(GetParam(), before,
                    [&] {
                      RunProgram(command, "", true);
                      ExpectFilesOfOneGame(before, after);
                    }),
              0);
  }
}

// KT-INIT whose output is cut (a pager quit, `KT-INIT | head`) after any
// number of bytes: it ends, and the game is the old one, or the new one
// when it was complete before the cut; the old one when nothing could be
// shown at all. Nothing is left behind either way.
TEST_F(SweepTest, InitWithItsOutputCutLeavesTheOldGameOrTheNew) {
  const std::vector<std::string> init = {KT_INIT_BINARY};
  whole_.insert(dir_.Slurp("ktdata.dat"));
  const Files old_files = FolderFiles(dir_);
  ASSERT_EQ(0, RunProgram(init, "Y\n\n", false));
  whole_.insert(dir_.Slurp("ktdata.dat"));
  const Files new_files = FolderFiles(dir_);
  PutFolderFiles(dir_, old_files);
  const size_t shown = RunCutProgram(init, "Y\n\n", SIZE_MAX).shown;
  ASSERT_GT(shown, 1000u);
  for (size_t cut = 0; cut <= shown; cut += shown / 24 + 1) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    PutFolderFiles(dir_, old_files);
    const CutRun run = RunCutProgram(init, "Y\n\n", cut);
    ExpectWholeGame(false);
    ExpectFilesOfOneGame(old_files, new_files);
    if (run.status != 0 || cut == 0) {
      EXPECT_EQ(old_files.at("ktdata.dat"), dir_.Slurp("ktdata.dat")) << "status " << run.status;
    }
    if (cut == 0) {
      EXPECT_EQ(1, run.status);
    }
  }
  PutFolderFiles(dir_, old_files);
  const std::string piped = std::string("printf 'Y\\n\\n' | ") + KT_INIT_BINARY + " | head -20 > /dev/null";
  std::system(piped.c_str());
  ExpectWholeGame(false);
  ExpectFilesOfOneGame(old_files, new_files);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultSweepTest, ::testing::Values("kill", "eio", "enospc", "short"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace kt
