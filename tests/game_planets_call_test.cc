// The real kt program on a universe made by the real KT-INIT: a player buys
// a planet, lands on it, stores his cargo and takes it back, and moves it
// with the thrusters.

#include <gtest/gtest.h>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

// Each test starts KT_BINARY under a pseudo-terminal, with DORINFO1.DEF as its argument, in the
// temporary folder. SetUp has already made the game folder and written a local drop file.
class PlanetCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeGameFolder();
    testing::WriteLocalDropFile("Ann", "Lee");
  }
  std::unique_ptr<PtyProcess> Call() {
    return std::make_unique<PtyProcess>(std::vector<std::string>{KT_BINARY, "DORINFO1.DEF"}, dir_.path().string());
  }
  void Dialogue(PtyProcess& kt, const std::vector<std::pair<std::string, std::string>>& steps) {
    for (const auto& [question, keys] : steps) {
      // A failed ASSERT only returns from Dialogue, so the test goes on to its own checks; the
      // message shows all output read so far.
      ASSERT_TRUE(kt.Expect(question)) << question << "\n" << kt.Output();
      // An empty key string sends nothing, so the step only waits for the text.
      kt.Send(keys);
    }
  }
  ScopedTempDir dir_;
};

TEST_F(PlanetCallTest, BuyLandStoreTakeAndMove) {
  {
    auto kt = Call();
    // The first call creates the player: alias, confirmation, no instructions, then quit and
    // confirm.
    Dialogue(*kt, {{"-+> ", "Nova Star\r"},
                   {"Is this OK (Y/[N])? ", "Y\r"},
                   {"Do you want instructions (Y/N) [N]? ", "N\r"},
                   {"Main Command (?=Help)? ", "Q\rY\r"},
                   {"Returning to Test BBS...", ""}});
    EXPECT_EQ(0, kt->Wait());
  }
  // Opened only after the first process has exited, so the new player's record 2 is on disk.
  DataFile f = OpenDataFile();
  const ConfigRecord c = LoadConfig(f, Program::kGame);
  {
    Record r = f.ReadRecord(2);
    PlayerRecord p = DecodePlayer(r);
    p.Credits = 100000;
    p.Cargo = {30, 0, 0};
    EncodePlayer(p, r);
    f.WriteRecord(2, r);
  }
  const double holds = DecodePlayer(f.ReadRecord(2)).Holds;
  // The price the game is expected to charge is 25 credits a hold plus 1000, so 10 holds cost
  // 1250.
  const double price = holds * 25 + 1000;
  {
    auto kt = Call();
    // Buy and name a planet, transfer the 30 ore with T and C, take 5 back with 1, then move the
    // planet to sector 2 with the thrusters.
    Dialogue(*kt, {{"Main Command (?=Help)? ", "L\r"},
                   {"Do you wish to buy a planet(Y/N) [N]? ", "Y\r"},
                   {"What do you want to name this planet? -=>", "new eden\r"},
                   {"\"New Eden\" Is this OK? (Y/n) [Y] ?", "\r"},
                   {"Planet \"New Eden\" created with Genesis Device!", ""},
                   {"Planet: New Eden", ""},
                   {"Main Command (?=Help)? ", "L\r"},
                   {"Planet command (?=help) [A] ?", "T\r"},
                   {"-=>", "C\r"},
                   {" Ore: 4", ""},  // production 1 shown, 5 stored
                   {"Cargo transferred and productivity increased!", ""},
                   {"Planet command (?=help) [A] ?", "1\r"},
                   {"How much [", "5\r"},
                   {"Planet command (?=help) [A] ?", "!\r"},
                   {"Move planet to what sector? ", "2\r"},
                   {"New Eden moved! (Xannoron Movers, we move anyTHING, anyWHERE!)", ""},
                   {"Main Command (?=Help)? ", "Q\rY\r"},
                   {"Returning to Test BBS...", ""}});
    EXPECT_EQ(0, kt->Wait());
  }
  PlayerRecord p = DecodePlayer(f.ReadRecord(2));
  EXPECT_EQ(100000 - price, p.Credits);
  EXPECT_EQ(5, p.Cargo[0]);
  PlanetRecord planet = DecodePlanet(f.ReadRecord(c.PlanetRecord(2)));
  EXPECT_EQ("New Eden", planet.Name);
  EXPECT_EQ(1, p.PreviousSector);  // the player followed the planet
  EXPECT_NEAR(35, planet.Stock[0], 0.01);  // 10 + 30 stored, 5 taken back
  EXPECT_EQ(5, planet.Production[0]);  // a tenth of the 40 stored, plus one
  // Sector 1 no longer names a planet, and sector 2 names the bought planet 2.
  EXPECT_EQ(0, DecodeSector(f.ReadRecord(c.SectorRecord(1))).Planet);
  EXPECT_EQ(2, DecodeSector(f.ReadRecord(c.SectorRecord(2))).Planet);
}

}  // namespace
}  // namespace kt
