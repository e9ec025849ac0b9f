// Two callers racing for the same thing, with the real program on two
// pseudo-terminals: both are asked, both answer, exactly one wins; the
// other is told in one line what changed, nothing of his is written, and the
// records add up.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/game_lock.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

constexpr int kDeadlineMs = testing::kPatienceMs;
constexpr const char* kMainPrompt = "Main Command (?=Help)? ";
constexpr int kPort = 2;  // the port both callers want

// Changes the universe as another node would: under the action lock.
void AsAnotherNode(const std::function<void(DataFile&, const ConfigRecord&)>& change) {
  std::optional<GameLock> node = GameLock::Enter(".", nullptr);
  ASSERT_TRUE(node);
  node->TakeAction();
  DataFile f = OpenDataFile();
  f.SetChangeMark(node->Changes());
  change(f, LoadConfig(f, Program::kGame));
}

int PlayerWithAlias(const std::string& alias) {
  DataFile f = OpenDataFile();
  const ConfigRecord c = LoadConfig(f, Program::kGame);
  for (int r = 2; r <= c.LastPlayerRecord(); ++r)
    if (DecodePlayer(f.ReadRecord(r)).Alias == alias) return r;
  return 0;
}

PlayerRecord Player(const std::string& alias) {
  DataFile f = OpenDataFile();
  return DecodePlayer(f.ReadRecord(PlayerWithAlias(alias)));
}

class RacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeGameFolder();
    testing::WriteLocalDropFile("Ann", "Lee", "DORINFO1.DEF");
    testing::WriteLocalDropFile("Bob", "Ray", "DORINFO2.DEF");
    ann_ = Enter("DORINFO1.DEF", "Nova Star");
    bob_ = Enter("DORINFO2.DEF", "Dark Moon");
  }
  void TearDown() override {
    for (PtyProcess* kt : {ann_.get(), bob_.get()}) {
      if (!kt) continue;
      kt->Send("Q\rY\r");
      kt->Wait(kDeadlineMs);
    }
    DataFile f = OpenDataFile();
    testing::ExpectUniverseConsistent(f, LoadConfig(f, Program::kGame));
  }
  std::unique_ptr<PtyProcess> Enter(const std::string& drop_file, const std::string& alias) {
    auto kt = std::make_unique<PtyProcess>(std::vector<std::string>{KT_BINARY, drop_file}, dir_.path().string());
    EXPECT_TRUE(kt->Expect("-+> ", kDeadlineMs)) << kt->Output();
    kt->Send(alias + "\r");
    EXPECT_TRUE(kt->Expect("Is this OK (Y/[N])? ", kDeadlineMs));
    kt->Send("Y\r");
    EXPECT_TRUE(kt->Expect("Do you want instructions (Y/N) [N]? ", kDeadlineMs));
    kt->Send("N\r");
    EXPECT_TRUE(kt->Expect(kMainPrompt, kDeadlineMs)) << kt->Output();
    return kt;
  }
  // Both ships to the port's sector, visible to each other.
  int MeetAtThePort() {
    int sector = 0;
    AsAnotherNode([&](DataFile& f, const ConfigRecord& c) {
      sector = static_cast<int>(f.GetNumber(c.PortRecord(kPort), port_field::kSector));
      for (const char* alias : {"Nova Star", "Dark Moon"}) {
        const int r = PlayerWithAlias(alias);
        f.SetNumber(r, player_field::kSector, sector);
        f.SetNumber(r, player_field::kCloak, 0);
      }
    });
    return sector;
  }
  void Both(const std::string& keys, const std::string& expected) {
    for (PtyProcess* kt : {ann_.get(), bob_.get()}) {
      kt->Send(keys);
      ASSERT_TRUE(kt->Expect(expected, kDeadlineMs)) << kt->Output();
    }
  }

  ScopedTempDir dir_;
  std::unique_ptr<PtyProcess> ann_, bob_;
};

TEST_F(RacesTest, TwoTradersForTheLastUnitsOfAPort) {
  MeetAtThePort();
  // The port sells ten holds of ore and nothing else the ships could trade.
  AsAnotherNode([](DataFile& f, const ConfigRecord& c) {
    const int rec = c.PortRecord(kPort);
    for (int k = 0; k < 3; ++k) {
      f.SetNumber(rec, port_field::TradeStatus(k), k == 0 ? 1 : -1);
      f.SetNumber(rec, port_field::Units(k), k == 0 ? 10 : 0);
      f.SetNumber(rec, port_field::Production(k), 0);  // no growth while they dock
    }
  });
  const double ann_credits = Player("Nova Star").Credits;
  const double bob_credits = Player("Dark Moon").Credits;
  Both("P\r", "How many holds of Ore do you want to buy [ 10 ]? ");
  Both("\r", "Do you agree? [Y/n] ");
  ann_->Send("Y\r");
  ASSERT_TRUE(ann_->Expect("It's Yours!", kDeadlineMs)) << ann_->Output();
  bob_->Send("Y\r");
  ASSERT_TRUE(bob_->Expect("Sorry, another trader just bought those!", kDeadlineMs)) << bob_->Output();
  EXPECT_TRUE(bob_->Expect(kMainPrompt, kDeadlineMs));

  const PlayerRecord ann = Player("Nova Star");
  const PlayerRecord bob = Player("Dark Moon");
  EXPECT_EQ(10, ann.Cargo[0]);
  EXPECT_EQ(0, bob.Cargo[0]);
  EXPECT_EQ(bob_credits, bob.Credits);
  EXPECT_LT(ann.Credits, ann_credits);
  DataFile f = OpenDataFile();
  EXPECT_EQ(0, std::floor(f.GetNumber(LoadConfig(f, Program::kGame).PortRecord(kPort), port_field::Units(0))));
}

TEST_F(RacesTest, TwoBuyersForOnePort) {
  MeetAtThePort();
  AsAnotherNode([](DataFile& f, const ConfigRecord& c) {
    for (const char* alias : {"Nova Star", "Dark Moon"}) f.SetNumber(PlayerWithAlias(alias), player_field::kCredits, 1e6);
    f.SetNumber(c.PortRecord(kPort), port_field::kOwner, 0);
  });
  Both("B\r", "Do you wish to buy it? [y/N]");
  bob_->Send("Y\r");
  ASSERT_TRUE(bob_->Expect("Congratulations", kDeadlineMs)) << bob_->Output();
  ann_->Send("Y\r");
  ASSERT_TRUE(ann_->Expect("Too late! Another trader just bought this port.", kDeadlineMs)) << ann_->Output();

  EXPECT_EQ(1e6, Player("Nova Star").Credits);
  EXPECT_EQ(0, Player("Nova Star").PortsOwned);
  EXPECT_EQ(1, Player("Dark Moon").PortsOwned);
  DataFile f = OpenDataFile();
  EXPECT_EQ(PlayerWithAlias("Dark Moon"), f.GetNumber(LoadConfig(f, Program::kGame).PortRecord(kPort), port_field::kOwner));
}

TEST_F(RacesTest, TwoCallersJoinTheLastPlaceOfATeam) {
  // Team 1 has three members and one free place; the members are copies
  // of a ship standing where Ann's stands.
  std::vector<int> members;
  AsAnotherNode([&](DataFile& f, const ConfigRecord& c) {
    const Record model = f.ReadRecord(PlayerWithAlias("Nova Star"));
    for (int r = c.LastPlayerRecord(); members.size() < 3; --r) {
      if (!DecodePlayer(f.ReadRecord(r)).IsFree()) continue;
      PlayerRecord p = DecodePlayer(model);
      p.Alias = "Owl " + std::to_string(members.size() + 1);
      p.NameLength = static_cast<double>(p.Alias.size());
      p.Team = 1;
      Record rec = model;
      EncodePlayer(p, rec);
      f.WriteRecord(r, rec);
      members.push_back(r);
    }
    Record rec = f.ReadRecord(c.SectorRecord(1));
    TeamRecord team = DecodeTeam(rec);
    team.Name = "Night Owls";
    team.NameLength = 10;
    team.Captain = members[0];
    team.Members = {static_cast<double>(members[0]), static_cast<double>(members[1]),
                    static_cast<double>(members[2]), 0};
    team.Password = "OWLS";
    EncodeTeam(team, rec);
    f.WriteRecord(c.SectorRecord(1), rec);
  });
  Both("T\r", "Team Command? ");
  Both("3\r", "What Team number do you wish to join (0=quit)? ");
  Both("1\r", "Please enter Password to Join Team? ");
  ann_->Send("OWLS\r");
  ASSERT_TRUE(ann_->Expect("Your Team info has been recorded!", kDeadlineMs)) << ann_->Output();
  bob_->Send("OWLS\r");
  ASSERT_TRUE(bob_->Expect("Too late! The Team you picked is full!!", kDeadlineMs)) << bob_->Output();
  Both("1\r", kMainPrompt);

  EXPECT_EQ(1, Player("Nova Star").Team);
  EXPECT_EQ(0, Player("Dark Moon").Team);
  DataFile f = OpenDataFile();
  const TeamRecord team = DecodeTeam(f.ReadRecord(LoadConfig(f, Program::kGame).SectorRecord(1)));
  EXPECT_EQ(PlayerWithAlias("Nova Star"), team.Members[3]);
}

TEST_F(RacesTest, TwoShipsAttackEachOtherAndTheLoserLearnsItAtOnce) {
  MeetAtThePort();
  AsAnotherNode([](DataFile& f, const ConfigRecord&) {
    const int ann = PlayerWithAlias("Nova Star");
    const int bob = PlayerWithAlias("Dark Moon");
    f.SetNumber(ann, player_field::kFighters, 5000);
    f.SetNumber(bob, player_field::kFighters, 1);
    f.SetNumber(bob, player_field::kShields, 0);
  });
  Both("A\r", "(Y/N)[Y]? ");
  Both("\r", "How many fighters do you wish to use [0]? ");
  ann_->Send("5000\r");
  // Bob, still choosing, hears of his death at once and his call ends the
  // game's own way.
  EXPECT_TRUE(bob_->Expect("Nova Star destroyed your ship!", kDeadlineMs)) << bob_->Output();
  EXPECT_TRUE(bob_->Expect("Your ship has been destroyed!", kDeadlineMs)) << bob_->Output();
  EXPECT_EQ(0, bob_->Wait(kDeadlineMs));
  bob_.reset();
  EXPECT_TRUE(ann_->Expect("You destroyed the ship and salvaged the following:", kDeadlineMs)) << ann_->Output();
  EXPECT_NE(0, Player("Dark Moon").KilledBy);
}

}  // namespace
}  // namespace kt
