// Genesis end to end with the real programs: kt on a caller's line (a
// pseudo-terminal or a socket, or a local call on the console) hands the
// call over to the real KTREINIT, which builds the new game while the
// caller watches. Also the hand-over that fails, and KTREINIT killed
// halfway.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/handover_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "tests/game_folder.h"
#include "tests/patience.h"
#include "tests/pty_child.h"
#include "tests/temp_dir.h"
#include "tests/universe_checks.h"

namespace kt::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLongWaitMs = testing::kPatienceMs;
const std::string kProphecy = "** The Prophesy has been fulfilled by Nova Star!! **";

struct LineCase {
  const char* name;
  LineKindForTest kind;
  const char* port;  // "DOOR32" for a DOOR32.SYS naming the inherited TCP handle
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

bool Door32(const LineCase& c) { return std::string(c.port) == "DOOR32"; }

const char* DropFileName(const LineCase& c) { return Door32(c) ? "DOOR32.SYS" : "DORINFO1.DEF"; }

void WriteDropFile(const LineCase& c) {
  if (Door32(c)) {
    WriteLines("DOOR32.SYS", {"2", std::to_string(kInheritedHandle), "38400", "Test BBS", "7", "ANN lee", "Annie",
                              "100", "60", "0", "1"});
    return;
  }
  WriteLines("DORINFO1.DEF",
             {"Test BBS", "Sam", "Sysop", c.port, "38400 BAUD,N,8,1", "0", "ANN", "lee", "Here", "0", "100", "60"});
}

// The record of the player with this alias; 0 when there is none.
int PlayerWithAlias(const std::string& alias) {
  DataFile f = OpenDataFile();
  for (int r = 2; r <= 51; ++r)
    if (DecodePlayer(f.ReadRecord(r)).Alias == alias) return r;
  return 0;
}

void SetPortsOwned(int record, double ports) {
  DataFile f = OpenDataFile();
  Record r = f.ReadRecord(record);
  SetNumber(r, player_field::kPortsOwned, ports);
  f.WriteRecord(record, r);
}

// A data file that is a whole game: the standard bounds, every record, free
// players and a universe whose sectors all reach sector 1.
bool IsWholeNewGame() {
  DataFile f = OpenDataFile();
  const ConfigRecord c = DecodeConfig(f.ReadRecord(1));
  if (f.RecordCount() != 1426 || c.LastPlayerRec != 51 || c.LastSectorRec != 1051 || c.LastPortRec != 1351 ||
      c.LastPlanetRec != 1426)
    return false;
  for (int r = 2; r <= 51; ++r)
    if (!DecodePlayer(f.ReadRecord(r)).IsFree()) return false;
  return SectorsCutOffFromSectorOne(ReadWarps(f, {})).empty() &&
         DecodeSector(f.ReadRecord(51 + c.XannorHQ)).Fighters == 100000;
}

class GenesisCallTest : public ::testing::TestWithParam<LineCase> {
 protected:
  void SetUp() override {
    MakeGameFolder();
    WriteDropFile(GetParam());
    // Settings of the old game that the new one must keep; 300 ports is
    // the most Genesis may ask for.
    DataFile f = OpenDataFile();
    f.SetNumber(1, config_field::kStartCredits, 3000);
    f.SetNumber(1, config_field::kGenesisPorts, 300);
  }
  std::unique_ptr<ChildProcess> StartKt(const std::string& program = KT_BINARY) {
    return std::make_unique<ChildProcess>(GetParam().kind,
                                          std::vector<std::string>{program, DropFileName(GetParam())},
                                          dir_.path().string());
  }
  // A new caller takes an alias and reaches the main prompt; he then owns
  // `ports` ports.
  void RegisterWithPorts(ChildProcess& kt, double ports) {
    ASSERT_TRUE(kt.ReadUntil("-+> ", kLongWaitMs)) << kt.output();
    kt.Write("Nova Star\r");
    ASSERT_TRUE(kt.ReadUntil("Is this OK (Y/[N])? ", kLongWaitMs)) << kt.output();
    kt.Write("Y\r");
    ASSERT_TRUE(kt.ReadUntil("Do you want instructions (Y/N) [N]? ", kLongWaitMs)) << kt.output();
    kt.Write("N\r");
    ASSERT_TRUE(kt.ReadUntil("Main Command (?=Help)? ", kLongWaitMs)) << kt.output();
    const int record = PlayerWithAlias("Nova Star");
    ASSERT_NE(0, record);
    SetPortsOwned(record, ports);
  }
  void InitiateGenesis(ChildProcess& kt) {
    kt.Write("G\r");
    ASSERT_TRUE(kt.ReadUntil("Are you that Trader Nova Star [y/N]", kLongWaitMs)) << kt.output();
    kt.Write("Y\r");
  }

  ScopedTempDir dir_;
};

TEST_P(GenesisCallTest, TheCallerWatchesTheNewGameBeingBuilt) {
  auto kt = StartKt();
  RegisterWithPorts(*kt, 300);  // exactly the ports needed
  InitiateGenesis(*kt);
  ASSERT_TRUE(kt->ReadUntil("Returning you to the BBS...", kLongWaitMs)) << kt->output();
  const auto status = kt->WaitExit(kLongWaitMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

  const std::string out = kt->output();
  const std::string congratulations = "Congratulations Nova Star! You have fulfilled the prophesy!!";
  size_t at = 0;
  for (const std::string& text :
       {std::string("It has been written that one day a Trader Baron will rise up"),
        std::string("...and so it was written, that one day a trader baron would emerge who"),
        std::string("would wipe away the all of the evil in the universe....."),
        std::string("Korvex Trader Remote Initialization Program v2.0"),
        std::string("  # of credits at start: 3000"), std::string("Wormholes (Long Warps).."),
        std::string("Initialization completed sucessfully!"), congratulations, congratulations, congratulations,
        std::string("Returning you to the BBS...")}) {
    at = out.find(text, at);
    ASSERT_NE(std::string::npos, at) << text << " missing or out of order in:\n" << out;
  }
  if (std::string(GetParam().port) != "COM0") {
    EXPECT_NE(std::string::npos, out.find("Wormholes (Long Warps)..\n\r\n\r"));  // the caller's line ends
  }

  EXPECT_TRUE(IsWholeNewGame());
  EXPECT_EQ(3000, OpenDataFile().GetNumber(1, config_field::kStartCredits));
  EXPECT_EQ(300, OpenDataFile().GetNumber(1, config_field::kGenesisPorts));
  auto news = ReadTextLines("ktmesg.dat");
  ASSERT_TRUE(news && news->size() == 10u);
  EXPECT_EQ((std::vector<std::string>{kProphecy, kProphecy, kProphecy}),
            std::vector<std::string>(news->begin(), news->begin() + 3));
  EXPECT_EQ("Dummy,Dummy,Dummy,Dummy\r\n", dir_.Slurp("ktname.dat"));
  RadioFile radio;
  radio.Open();
  ASSERT_EQ(5, radio.Count());
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(50, radio.Read(n).Counter);
  EXPECT_FALSE(dir_.Exists(kHandOverFileName));
  if (GetParam().kind == LineKindForTest::kPty) {
    const std::optional<termios> after = kt->LineSettings();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->c_lflag & ICANON);  // the terminal is put back as it was found
  }
}

// A caller who hangs up while the universe is built does not stop it.
TEST_P(GenesisCallTest, HangingUpWhileWatchingStillGivesTheWholeNewGame) {
  auto kt = StartKt();
  RegisterWithPorts(*kt, 301);
  InitiateGenesis(*kt);
  ASSERT_TRUE(kt->ReadUntil("Re-creating main data file", kLongWaitMs)) << kt->output();
  kt->CloseLine();
  const auto status = kt->WaitExit(kLongWaitMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_TRUE(IsWholeNewGame());
  EXPECT_EQ(kProphecy, ReadTextLines("ktmesg.dat").value_or(std::vector<std::string>{""}).front());
}

// KTREINIT missing beside kt: the hand-over file is removed again (the
// sysop's next run of KTREINIT would otherwise skip its question) and the
// call ends through the error trap, with the game as it was.
TEST_P(GenesisCallTest, HandOverThatCannotStartEndsThroughTheErrorTrap) {
  fs::create_directory(dir_.path() / "alone");
  const fs::path lone_kt = dir_.path() / "alone" / "kt";
  fs::copy_file(KT_BINARY, lone_kt);
  auto kt = StartKt(lone_kt.string());
  RegisterWithPorts(*kt, 350);
  const std::string game = dir_.Slurp("ktdata.dat");
  InitiateGenesis(*kt);
  ASSERT_TRUE(kt->ReadUntil("KTMerg2 1.15 Untrapped Error", kLongWaitMs)) << kt->output();
  kt->ReadToEnd(kLongWaitMs);
  ASSERT_TRUE(kt->WaitExit(kLongWaitMs).has_value());
  EXPECT_FALSE(dir_.Exists(kHandOverFileName));
  EXPECT_NE(std::string::npos, dir_.Slurp("ERRORS.DOR").find("KTMerg2 1.15 Untrapped Error ERL="));
  EXPECT_EQ(game, dir_.Slurp("ktdata.dat"));
}

INSTANTIATE_TEST_SUITE_P(Lines, GenesisCallTest,
                         ::testing::Values(LineCase{"Pty", LineKindForTest::kPty, "COM1"},
                                           LineCase{"Socket", LineKindForTest::kSocket, "COM2"},
                                           LineCase{"Door32Handle", LineKindForTest::kInheritedHandle, "DOOR32"},
                                           LineCase{"LocalCall", LineKindForTest::kPty, "COM0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// KTREINIT killed at any moment leaves the old game or the whole new one.
TEST(ReinitKilledTest, LeavesTheOldGameOrTheNewOne) {
  ScopedTempDir dir;
  MakeGameFolder();
  const std::string old_game = dir.Slurp("ktdata.dat");
  int old_games = 0, new_games = 0;
  for (int delay_ms = 0; delay_ms <= 150; delay_ms += 6) {
    SCOPED_TRACE(delay_ms);
    dir.Write("ktdata.dat", old_game);
    {
      ChildProcess reinit(LineKindForTest::kSocket, {KTREINIT_BINARY}, dir.path().string());
      reinit.Write("y\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      ::kill(reinit.pid(), SIGKILL);
      ASSERT_TRUE(reinit.WaitExit(kLongWaitMs).has_value());
    }
    if (dir.Slurp("ktdata.dat") == old_game) {
      ++old_games;
    } else {
      ASSERT_TRUE(IsWholeNewGame()) << "a broken game after " << delay_ms << " ms";
      ++new_games;
    }
  }
  EXPECT_EQ(26, old_games + new_games);
}

}  // namespace
}  // namespace kt::testing
