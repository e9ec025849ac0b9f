// Whole calls of the real programs for the settings as the sysop stored them,
// typed numbers, the ship at login and a failing disk: KTCONFIG changes the
// settings, kt is played through a pseudo-terminal, the records are read after.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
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

class ReviewCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeGameFolder();
    testing::WriteLocalDropFile("Ann", "Lee");
  }
  // A local call of Ann Lee; with `faults`, record reads and writes can be made to fail.
  std::unique_ptr<PtyProcess> Call(bool faults = false) {
    std::vector<std::string> argv;
    if (faults) argv = {"env", std::string("LD_PRELOAD=") + IO_FAULT_PRELOAD, "ASAN_OPTIONS=verify_asan_link_order=0"};
    argv.push_back(KT_BINARY);
    argv.push_back("DORINFO1.DEF");
    return std::make_unique<PtyProcess>(argv, dir_.path().string());
  }
  // The first call: the alias dialogue, then out again.
  void Register() {
    auto kt = Call();
    Dialogue(*kt, {{"-+> ", "Nova Star\r"},
                   {"Is this OK (Y/[N])? ", "Y\r"},
                   {"Do you want instructions (Y/N) [N]? ", "N\r"}});
    Quit(*kt);
  }
  void Dialogue(PtyProcess& kt, const std::vector<std::pair<std::string, std::string>>& steps) {
    for (const auto& [question, keys] : steps) {
      ASSERT_TRUE(kt.Expect(question)) << question << "\n" << kt.Output();
      kt.Send(keys);
    }
  }
  void Quit(PtyProcess& kt) {
    Dialogue(kt, {{"Main Command (?=Help)? ", "Q\r"}, {"Are you sure (Y/N)? ", "Y\r"}});
    ASSERT_TRUE(kt.Expect("Returning to Test BBS...")) << kt.Output();
    EXPECT_EQ(0, kt.Wait());
  }
  // KTCONFIG run as a sysop's script would run it, with `keys` on its input.
  void Ktconfig(const std::string& keys) {
    WriteLines("ktconfig.keys", {keys});
    const std::string command = std::string("'") + KTCONFIG_BINARY + "' < ktconfig.keys > ktconfig.out 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
  }
  PlayerRecord Player(int record) {
    DataFile f = OpenDataFile();
    return DecodePlayer(f.ReadRecord(record));
  }
  void PutPlayer(int record, const PlayerRecord& p) {
    DataFile f = OpenDataFile();
    Record r = f.ReadRecord(record);
    EncodePlayer(p, r);
    f.WriteRecord(record, r);
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  ScopedTempDir dir_;
};

// The sysop types 3.5 lottery plays and 50.5 holds: the game uses the numbers
// as stored. A ship above the new maximum keeps the cargo that still fits.
TEST_F(ReviewCallTest, SettingsTypedInKtconfigAreUsedAsStored) {
  Register();
  PlayerRecord p = Player(2);
  p.Holds = 60;
  p.Cargo = {30, 15, 10};
  PutPlayer(2, p);
  Ktconfig("K3.5\nA50.5\nX");
  {
    DataFile f = OpenDataFile();
    EXPECT_EQ(3.5, f.GetNumber(1, config_field::kLotteryPlays));
    EXPECT_EQ(50.5, f.GetNumber(1, config_field::kMaxHolds));
  }
  auto kt = Call();
  ASSERT_TRUE(kt->Expect("Main Command (?=Help)? ")) << kt->Output();
  PlayerRecord after = Player(2);
  EXPECT_EQ(50.5, after.Holds);
  EXPECT_EQ((std::array<double, 3>{30, 15, 5.5}), after.Cargo);  // 4.5 equipment thrown away

  kt->Send("P\r");
  for (int play = 1; play <= 3; ++play) {
    SCOPED_TRACE(play);
    Dialogue(*kt, {{"Buy Which Item? -=>", "5\r"},
                   {"You may play 3.5 times daily.", ""},
                   {"Enter a 6 digit number for the lottery computer -+>", "123456\r"}});
  }
  Dialogue(*kt, {{"Buy Which Item? -=>", "5\r"}, {"You may play 3.5 times daily.", ""}});
  ASSERT_TRUE(kt->Expect("You will be allowed to play again tomorrow.")) << kt->Output();
  ASSERT_TRUE(kt->Expect("You've played 3.5 times already.")) << kt->Output();
  Dialogue(*kt, {{"Buy Which Item? -=>", "0\r"}});
  Quit(*kt);
  EXPECT_EQ(3, Player(2).LotteryPlays);
}

// Typed numbers are read whole: blanks inside are ignored and an exponent
// counts, so neither answer below names sector 1 (Earth).
TEST_F(ReviewCallTest, PortReportReadsTheWholeTypedNumber) {
  Register();
  auto kt = Call();
  Dialogue(*kt, {{"Main Command (?=Help)? ", "C\r"}, {"Computer command (?=help)? ", "2\r"}});
  for (const char* answer : {"1E1", "1 0", "1D1"}) {
    SCOPED_TRACE(answer);
    Dialogue(*kt, {{"Enter sector number port is in -=> ", answer + std::string("\r")},
                   {"Computer command (?=help)? ", "2\r"}});
  }
  EXPECT_EQ(std::string::npos, kt->Output().find("Commerce report for Earth")) << kt->Output();
  Dialogue(*kt, {{"Enter sector number port is in -=> ", "1E9\r"},
                 {"Invalid sector number! Range is 1 - 1000", ""},
                 {"Enter sector number port is in -=> ", "0 1\r"},
                 {"Commerce report for Earth", ""},
                 {"Computer command (?=help)? ", "1\r"}});
  Quit(*kt);
}

// A ship destroyed in the caller's absence is fitted out with the day's
// turns, and the turns line tells that count.
TEST_F(ReviewCallTest, TurnsLineAfterADestroyedShipTellsTheNewCount) {
  Register();
  PlayerRecord p = Player(2);
  p.KilledBy = -1;
  p.TurnsLeft = 20;
  PutPlayer(2, p);
  auto kt = Call();
  ASSERT_TRUE(kt->Expect("You have been on today.")) << kt->Output();
  ASSERT_TRUE(kt->Expect("You have 500 turns left.")) << kt->Output();
  ASSERT_TRUE(kt->Expect("You have been killed by The Xannor!")) << kt->Output();
  ASSERT_TRUE(kt->Expect("Your ship is being initialized.")) << kt->Output();
  Quit(*kt);
  EXPECT_EQ(std::string::npos, kt->Output().find("You have 20 turns left."));
  EXPECT_EQ(500, Player(2).TurnsLeft);
  EXPECT_EQ(0, Player(2).KilledBy);
}

// A record write that fails with a device error is retried where it failed:
// the move is made once and charged once, and the prompt is not asked again.
TEST_F(ReviewCallTest, FailingWriteIsRetriedNotTheWholeCommand) {
  Register();
  const double turns = Player(2).TurnsLeft;
  auto kt = Call(true);
  ASSERT_TRUE(kt->Expect("Main Command (?=Help)? ")) << kt->Output();
  WriteLines(kFaultFile, {"write 2"});
  kt->Send("M\r");
  Dialogue(*kt, {{"Move to which sector? ", "2\r"}});
  ASSERT_TRUE(kt->Expect("Sector: 2")) << kt->Output();
  Quit(*kt);
  EXPECT_FALSE(dir_.Exists(kFaultFile)) << "both faults were met";
  EXPECT_EQ(2u, Count(kt->Output(), "Main Command (?=Help)? ")) << "the command was not asked for again";
  const PlayerRecord after = Player(2);
  EXPECT_EQ(2, after.Sector);
  EXPECT_EQ(turns - 1, after.TurnsLeft);
  EXPECT_FALSE(dir_.Exists("ERRORS.DOR"));
}

// At login a failing read or write is retried in place: the opening screens
// are shown once. A device that keeps failing ends the call with a log line.
TEST_F(ReviewCallTest, FailingStepsAtLoginAreRetriedInPlace) {
  Register();
  for (const char* fault : {"read 3", "write 1"}) {
    SCOPED_TRACE(fault);
    WriteLines(kFaultFile, {fault});
    auto kt = Call(true);
    Quit(*kt);
    EXPECT_EQ(1u, Count(kt->Output(), "Initializing...")) << kt->Output();
    EXPECT_EQ(1u, Count(kt->Output(), " turns left.")) << kt->Output();
    EXPECT_FALSE(dir_.Exists(kFaultFile));
  }
  EXPECT_FALSE(dir_.Exists("ERRORS.DOR"));
  WriteLines(kFaultFile, {"write 9"});
  auto kt = Call(true);
  ASSERT_TRUE(kt->Expect("KTMerg2 1.15 Untrapped Error")) << kt->Output();
  kt->Wait();
  EXPECT_NE(std::string::npos, dir_.Slurp("ERRORS.DOR").find("ERR= 57")) << dir_.Slurp("ERRORS.DOR");
}

// A call that logs on and moves, meeting a kill, an I/O error, a full disk
// or a write cut short at each of its writes in turn: the next program to
// open the game finds the move done or not begun (one record, spent turn
// and new sector together) and the newspaper ending in a whole line.
TEST_F(ReviewCallTest, EveryWriteOfACallMeetingEveryFaultLeavesWholeRecordsAndLines) {
  Register();
  const double turns = Player(2).TurnsLeft;
  std::map<std::string, std::string> saved;
  for (const char* name : {"ktdata.dat", "ktname.dat", "ktmesg.dat", "ktrmsg.dat"})
    saved[name] = dir_.Exists(name) ? dir_.Slurp(name) : "";
  // Until `text` is shown, or the program has ended without it.
  auto reach = [](PtyProcess& kt, const std::string& text) {
    for (int waited = 0; waited < testing::kPatienceMs; waited += 200) {
      if (kt.Expect(text, 200)) return true;
      if (kt.Wait(10) >= 0) return kt.Expect(text, 0);
    }
    return false;
  };
  for (const char* mode : {"kill", "eio", "enospc", "short"}) {
    for (int k = 1;; ++k) {
      SCOPED_TRACE(std::string(mode) + " at write " + std::to_string(k));
      ASSERT_LT(k, 200) << "the fault is never met";
      for (const auto& [name, bytes] : saved) dir_.Write(name, bytes);
      for (const char* name : {"ktdata.jnl", "io-faults.fired", "ERRORS.DOR"}) std::filesystem::remove(name);
      WriteLines(kFaultFile, {std::string("at ") + mode + " " + std::to_string(k)});
      auto kt = Call(true);
      if (reach(*kt, "Main Command (?=Help)? ")) {
        kt->Send("M\r");
        if (reach(*kt, "Move to which sector? ")) kt->Send("2\r");
        if (reach(*kt, "Main Command (?=Help)? ")) kt->Send("Q\rY\r");
      }
      kt->Wait();
      const bool fired = dir_.Exists("io-faults.fired");
      std::filesystem::remove(kFaultFile);
      const PlayerRecord after = Player(2);  // the next program opens the game
      EXPECT_TRUE((after.Sector == 1 && after.TurnsLeft == turns) || (after.Sector == 2 && after.TurnsLeft == turns - 1))
          << after.Sector << " " << after.TurnsLeft;
      EXPECT_EQ(saved["ktdata.dat"].size(), dir_.Slurp("ktdata.dat").size());
      EXPECT_TRUE(dir_.Slurp("ktmesg.dat").ends_with("\r\n"));
      if (!fired) {
        EXPECT_EQ(2, after.Sector) << kt->Output();
        break;
      }
    }
  }
}

}  // namespace
}  // namespace kt
