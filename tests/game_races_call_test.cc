// Two callers racing for the same thing, with the real program on two
// pseudo-terminals: both are asked, both answer, exactly one wins; the
// other is told in one line what changed, nothing of his is written, and the
// records add up.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/alias_file.h"
#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/game_lock.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "tests/game_folder.h"
#include "tests/new_player.h"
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
constexpr const char* kChanged = "Someone else changed things while you decided. Nothing was done.";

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
  std::unique_ptr<PtyProcess> Call(const std::string& drop_file) {
    auto kt = std::make_unique<PtyProcess>(std::vector<std::string>{KT_BINARY, drop_file}, dir_.path().string());
    EXPECT_TRUE(kt->Expect("-+> ", kDeadlineMs)) << kt->Output();
    return kt;
  }
  std::unique_ptr<PtyProcess> Enter(const std::string& drop_file, const std::string& alias) {
    auto kt = Call(drop_file);
    testing::AnswerNewPlayerQuestions(*kt, alias);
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
  // Two sectors outside the Union with neither a planet nor a port, the
  // second a warp of the first: Ann and Bob stand in the first, armed and rich.
  std::pair<int, int> TwoQuietSectors() {
    std::pair<int, int> found{0, 0};
    AsAnotherNode([&](DataFile& f, const ConfigRecord& c) {
      auto quiet = [&](int s) {
        const SectorRecord sec = DecodeSector(f.ReadRecord(c.SectorRecord(s)));
        return s > 7 && sec.Planet == 0 && sec.Port == 0 && !(sec.Fighters > 0) && !(sec.Mines > 0);
      };
      for (int a = 8; a <= c.Sectors() && found.first == 0; ++a) {
        if (!quiet(a)) continue;
        for (double w : DecodeSector(f.ReadRecord(c.SectorRecord(a))).Warps)
          if (w > 0 && quiet(static_cast<int>(w))) {
            found = {a, static_cast<int>(w)};
            break;
          }
      }
      for (const char* alias : {"Nova Star", "Dark Moon"}) {
        const int r = PlayerWithAlias(alias);
        f.SetNumber(r, player_field::kSector, found.first);
        f.SetNumber(r, player_field::kCloak, 0);
        f.SetNumber(r, player_field::kFighters, 1000);
        f.SetNumber(r, player_field::kCredits, 1e6);
      }
    });
    EXPECT_NE(0, found.first);
    return found;
  }
  static SectorRecord Sector(int s) {
    DataFile f = OpenDataFile();
    return DecodeSector(f.ReadRecord(LoadConfig(f, Program::kGame).SectorRecord(s)));
  }
  static void SetSectorFighters(int s, double fighters, double owner) {
    AsAnotherNode([&](DataFile& f, const ConfigRecord& c) {
      f.SetNumber(c.SectorRecord(s), sector_field::kFighters, fighters);
      f.SetNumber(c.SectorRecord(s), sector_field::kFighterOwner, owner);
    });
  }
  // Planet 2, named Eden, stands in sector s: Ann's, unguarded, its bank full
  // and its growth brought up to now.
  static void AnnsPlanetIn(int s) {
    AsAnotherNode([&](DataFile& f, const ConfigRecord& c) {
      SystemClock clock;
      Record r = f.ReadRecord(c.PlanetRecord(2));
      PlanetRecord p = DecodePlanet(r);
      p.Name = "Eden";
      p.NameLength = 4;
      p.Owner = PlayerWithAlias("Nova Star");
      p.GroundForces = 0;
      p.Bank = 100000;
      p.Production = {10, 10, 10};
      p.UpdateDay = DayNumber(c.BaseYear(), clock.Today());
      p.UpdateMinute = clock.SecondsSinceMidnight() / 60;
      EncodePlanet(p, r);
      f.WriteRecord(c.PlanetRecord(2), r);
      f.SetNumber(c.SectorRecord(s), sector_field::kPlanet, 2);
    });
  }
  static PlanetRecord Planet() {
    DataFile f = OpenDataFile();
    return DecodePlanet(f.ReadRecord(LoadConfig(f, Program::kGame).PlanetRecord(2)));
  }
  void SurrenderRace(double defending, const std::string& answer, const std::string& back_at);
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

// Two callers at the encounter menu of one Mercenary group both bribe it:
// the group joins one of them.
TEST_F(RacesTest, TwoCallersBribeOneMercenaryGroup) {
  const auto [here, there] = TwoQuietSectors();
  SetSectorFighters(there, 100, -2);
  Both("M\r", "Move to which sector? ");
  Both(std::to_string(there) + "\r", "Option? (A,B,D,I,Q,R,S,T,?=Help):? ");
  Both("B\r", "How much do you offer? -+>");
  ann_->Send("300\r");
  ASSERT_TRUE(ann_->Expect("Good Deal! We join up with you!", kDeadlineMs)) << ann_->Output();
  bob_->Send("300\r");
  ASSERT_TRUE(bob_->Expect(kChanged, kDeadlineMs)) << bob_->Output();
  EXPECT_TRUE(bob_->Expect(kMainPrompt, kDeadlineMs));
  EXPECT_EQ(std::string::npos, bob_->Output().find("Good Deal!"));

  EXPECT_EQ(1100, Player("Nova Star").Fighters);
  EXPECT_EQ(1e6 - 300, Player("Nova Star").Credits);
  EXPECT_EQ(1000, Player("Dark Moon").Fighters);
  EXPECT_EQ(1e6, Player("Dark Moon").Credits);
  EXPECT_EQ(0, Sector(there).Fighters);
}

// Two callers at the encounter menu of a group of 5000 Mercenaries both
// attack: the first battle is fought; the second caller, whose battle was
// decided on the group before it, is told and is back at the encounter menu,
// the group still in his way.
TEST_F(RacesTest, TwoCallersAttackOneGuardedSector) {
  const auto [here, there] = TwoQuietSectors();
  SetSectorFighters(there, 5000, -2);
  Both("M\r", "Move to which sector? ");
  Both(std::to_string(there) + "\r", "Option? (A,B,D,I,Q,R,S,T,?=Help):? ");
  Both("A\r", "How many fighters do you wish to use? ");
  ann_->Send("500\r");
  ASSERT_TRUE(ann_->Expect("enemy fighters.", kDeadlineMs)) << ann_->Output();
  const double left = Sector(there).Fighters;
  ASSERT_LT(left, 5000);
  const size_t before = bob_->Output().size();
  bob_->Send("500\r");
  ASSERT_TRUE(bob_->Expect(kChanged, kDeadlineMs)) << bob_->Output();
  ASSERT_TRUE(bob_->Expect("Option? (A,B,D,I,Q,R,S,T,?=Help):? ", kDeadlineMs)) << bob_->Output();
  const std::string after = bob_->Output().substr(before);
  EXPECT_NE(std::string::npos, after.find("Fighters: 1000 /" + NumberText(left))) << after;
  EXPECT_EQ(std::string::npos, after.find(kMainPrompt)) << after;
  EXPECT_EQ(std::string::npos, after.find("enemy fighters.")) << after;
  EXPECT_EQ(1000, Player("Dark Moon").Fighters);
  EXPECT_EQ(left, Sector(there).Fighters);
  // He is where he was: still before the fighters, who must be fought, bribed or fled.
  bob_->Send("R\r");
  EXPECT_TRUE(bob_->Expect("<Retreat>", kDeadlineMs)) << bob_->Output();
}

// Ann waits at a port's quantity question while Bob docks there and leaves
// again and again, each visit bringing the port's stock up to the time:
// growth in many steps is no change of Ann's decision, and her trade goes
// through at the price she agreed, against the port as it stands.
TEST_F(RacesTest, ATradeGoesThroughWhileOthersVisitThePort) {
  MeetAtThePort();
  AsAnotherNode([](DataFile& f, const ConfigRecord& c) {
    const int rec = c.PortRecord(kPort);
    for (int k = 0; k < 3; ++k) {
      f.SetNumber(rec, port_field::TradeStatus(k), k == 0 ? 1 : -1);
      f.SetNumber(rec, port_field::Units(k), k == 0 ? 777.3 : 0);
      f.SetNumber(rec, port_field::Production(k), k == 0 ? 321.7 : 0);
    }
    // Bob can neither buy nor sell: he only looks.
    const int bob = PlayerWithAlias("Dark Moon");
    f.SetNumber(bob, player_field::kCredits, 0);
    for (int k = 0; k < 3; ++k) f.SetNumber(bob, player_field::Cargo(k), 0);
  });
  ann_->Send("P\r");
  ASSERT_TRUE(ann_->Expect("How many holds of Ore do you want to buy", kDeadlineMs)) << ann_->Output();
  ann_->Send("5\r");
  ASSERT_TRUE(ann_->Expect("Do you agree? [Y/n] ", kDeadlineMs)) << ann_->Output();
  const double units_before = std::floor(DecodePort([] {
    DataFile f = OpenDataFile();
    return f.ReadRecord(LoadConfig(f, Program::kGame).PortRecord(kPort));
  }()).Units[0]);
  for (int visit = 0; visit < 10; ++visit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the stock grows between visits
    const size_t from = bob_->Output().size();
    bob_->Send("P\r");
    while (bob_->Output().find(kMainPrompt, from) == std::string::npos)
      ASSERT_TRUE(bob_->Expect(kMainPrompt, kDeadlineMs)) << bob_->Output();
    ASSERT_NE(std::string::npos, bob_->Output().find("Docking", from)) << bob_->Output();
  }
  const double credits = Player("Nova Star").Credits;
  ann_->Send("Y\r");
  ASSERT_TRUE(ann_->Expect("It's Yours!", kDeadlineMs)) << ann_->Output();
  EXPECT_TRUE(ann_->Expect(kMainPrompt, kDeadlineMs));
  EXPECT_EQ(std::string::npos, ann_->Output().find(kChanged));
  EXPECT_EQ(5, Player("Nova Star").Cargo[0]);
  EXPECT_LT(Player("Nova Star").Credits, credits);
  DataFile f = OpenDataFile();
  const PortRecord port = DecodePort(f.ReadRecord(LoadConfig(f, Program::kGame).PortRecord(kPort)));
  EXPECT_GE(std::floor(port.Units[0]), units_before - 5);  // grown, less what she bought
}

// Bob shoots at Ann's ship while she weighs a price: what she decided from
// (her credits, holds, ship) changed for real, so her trade is refused and
// she is asked again at the port as it stands, not carried past it.
TEST_F(RacesTest, ATradeRefusedForAHitOnTheShipIsAskedAgain) {
  MeetAtThePort();
  AsAnotherNode([](DataFile& f, const ConfigRecord& c) {
    const int rec = c.PortRecord(kPort);
    for (int k = 0; k < 3; ++k) {
      f.SetNumber(rec, port_field::TradeStatus(k), k == 0 ? 1 : -1);
      f.SetNumber(rec, port_field::Units(k), k == 0 ? 500 : 0);
    }
    f.SetNumber(PlayerWithAlias("Nova Star"), player_field::kFighters, 1000);
    f.SetNumber(PlayerWithAlias("Nova Star"), player_field::kShields, 1000);
    f.SetNumber(PlayerWithAlias("Dark Moon"), player_field::kFighters, 100);
  });
  ann_->Send("P\r");
  ASSERT_TRUE(ann_->Expect("How many holds of Ore do you want to buy", kDeadlineMs)) << ann_->Output();
  ann_->Send("5\r");
  ASSERT_TRUE(ann_->Expect("Do you agree? [Y/n] ", kDeadlineMs)) << ann_->Output();
  bob_->Send("A\r");
  ASSERT_TRUE(bob_->Expect("(Y/N)[Y]? ", kDeadlineMs)) << bob_->Output();
  bob_->Send("\r");
  ASSERT_TRUE(bob_->Expect("How many fighters do you wish to use [0]? ", kDeadlineMs)) << bob_->Output();
  bob_->Send("10\r");
  ASSERT_TRUE(bob_->Expect(kMainPrompt, kDeadlineMs)) << bob_->Output();
  const size_t before = ann_->Output().size();
  ann_->Send("Y\r");
  ASSERT_TRUE(ann_->Expect(kChanged, kDeadlineMs)) << ann_->Output();
  ASSERT_TRUE(ann_->Expect("How many holds of Ore do you want to buy", kDeadlineMs)) << ann_->Output();
  const std::string again = ann_->Output().substr(before);
  EXPECT_NE(std::string::npos, again.find("Commerce report for")) << again;
  EXPECT_EQ(std::string::npos, again.find("It's Yours!")) << again;
  EXPECT_EQ(0, Player("Nova Star").Cargo[0]);
  ann_->Send("5\r");
  ASSERT_TRUE(ann_->Expect("Do you agree? [Y/n] ", kDeadlineMs)) << ann_->Output();
  ann_->Send("Y\r");
  EXPECT_TRUE(ann_->Expect("It's Yours!", kDeadlineMs)) << ann_->Output();
  EXPECT_TRUE(ann_->Expect(kMainPrompt, kDeadlineMs)) << ann_->Output();
  EXPECT_EQ(5, Player("Nova Star").Cargo[0]);
}

// Ann attacks Bob's 10 fighters with 1000; while she weighs their offer to
// surrender, Bob leaves `defending` fighters there instead; then Ann answers.
// Her answer, decided on the old group, does nothing: she hears why and is
// back where the refused decision began (`back_at`).
void RacesTest::SurrenderRace(double defending, const std::string& answer, const std::string& back_at) {
  const auto [here, there] = TwoQuietSectors();
  AsAnotherNode([&, there = there](DataFile& f, const ConfigRecord& c) {
    const int bob = PlayerWithAlias("Dark Moon");
    f.SetNumber(bob, player_field::kSector, there);
    f.SetNumber(c.SectorRecord(there), sector_field::kFighters, 10);
    f.SetNumber(c.SectorRecord(there), sector_field::kFighterOwner, bob);
  });
  ann_->Send("M\r");
  ASSERT_TRUE(ann_->Expect("Move to which sector? ", kDeadlineMs));
  ann_->Send(std::to_string(there) + "\rA\r");
  ASSERT_TRUE(ann_->Expect("How many fighters do you wish to use? ", kDeadlineMs)) << ann_->Output();
  ann_->Send("1000\r");
  ASSERT_TRUE(ann_->Expect("Will you accept our surrender? [Y]/N -=>", kDeadlineMs)) << ann_->Output();
  bob_->Send("F\r");
  ASSERT_TRUE(bob_->Expect("How many fighters do you want defending this sector? ", kDeadlineMs)) << bob_->Output();
  bob_->Send(std::to_string(static_cast<int>(defending)) + "\r");
  ASSERT_TRUE(bob_->Expect(kMainPrompt, kDeadlineMs)) << bob_->Output();
  ann_->Send(answer + "\r");
  ASSERT_TRUE(ann_->Expect(kChanged, kDeadlineMs)) << ann_->Output();
  EXPECT_TRUE(ann_->Expect(back_at, kDeadlineMs)) << ann_->Output();

  EXPECT_EQ(1000, Player("Nova Star").Fighters);
  EXPECT_EQ(1010 - defending, Player("Dark Moon").Fighters);
  EXPECT_EQ(defending, Sector(there).Fighters);
}

// The group she would take in is gone: nothing is left in her way.
TEST_F(RacesTest, FightersTakenBackWhileTheAttackerAcceptsTheirSurrender) { SurrenderRace(0, "Y", kMainPrompt); }

// The battle she would go on with is against another group: she is back
// before it, at the encounter menu.
TEST_F(RacesTest, FightersAddedWhileTheAttackerRefusesTheirSurrender) {
  SurrenderRace(1010, "N", "Option? (A,B,D,I,Q,R,S,T,?=Help):? ");
}

// Ann is at her planet's bank question while Bob, landed beside her,
// captures the planet: her withdrawal is refused, and she may no longer stay
// on the planet. At its menu she could not draw on it either.
TEST_F(RacesTest, APlanetCapturedWhileItsOldOwnerIsInItsMenu) {
  const auto [here, there] = TwoQuietSectors();
  AnnsPlanetIn(here);
  AsAnotherNode([](DataFile& f, const ConfigRecord&) {
    f.SetNumber(PlayerWithAlias("Dark Moon"), player_field::kGroundForces, 10);
  });
  Both("L\r", "Planet command (?=help) [A] ?");
  ann_->Send("B\r");
  ASSERT_TRUE(ann_->Expect("Available ->", kDeadlineMs)) << ann_->Output();
  bob_->Send("F\r");
  ASSERT_TRUE(bob_->Expect("How many ground force units do you want on the planet?", kDeadlineMs)) << bob_->Output();
  bob_->Send("5\r");
  ASSERT_TRUE(bob_->Expect("Planet command (?=help) [A] ?", kDeadlineMs)) << bob_->Output();
  ASSERT_EQ(PlayerWithAlias("Dark Moon"), Planet().Owner);
  ann_->Send("0\r");
  ASSERT_TRUE(ann_->Expect(kChanged, kDeadlineMs)) << ann_->Output();
  EXPECT_TRUE(ann_->Expect("Permission to land is ", kDeadlineMs)) << ann_->Output();
  EXPECT_TRUE(ann_->Expect(kMainPrompt, kDeadlineMs)) << ann_->Output();
  EXPECT_EQ(1e6, Player("Nova Star").Credits);
  EXPECT_EQ(100000, Planet().Bank);
  // Landed again, she is refused at once.
  ann_->Send("L\r");
  EXPECT_TRUE(ann_->Expect("DENIED!", kDeadlineMs)) << ann_->Output();
  bob_->Send("L\r");
  EXPECT_EQ(100000, Planet().Bank);
}

// What other callers rewrite without a decision (every score at the end of
// a call, a planet's growth when it is shown) refuses nothing: Ann, at the
// question of her planet's bank, is served though Bob lands on the planet
// (showing it) and leaves the game meanwhile.
TEST_F(RacesTest, ScoresAndGrowthWrittenMeanwhileRefuseNothing) {
  const auto [here, there] = TwoQuietSectors();
  AnnsPlanetIn(here);
  const double score_before = Player("Nova Star").Score;
  ann_->Send("L\r");
  ASSERT_TRUE(ann_->Expect("Planet command (?=help) [A] ?", kDeadlineMs)) << ann_->Output();
  ann_->Send("B\r");
  ASSERT_TRUE(ann_->Expect("Available ->", kDeadlineMs)) << ann_->Output();
  const PlanetRecord shown = Planet();
  // Bob's display comes a tick of the game's clock later, so it grows the planet.
  // (A minute far behind is the next day.)
  for (SystemClock clock;;) {
    const double ahead = clock.SecondsSinceMidnight() / 60 - shown.UpdateMinute;
    if (ahead > 0.5 / 60 || ahead < -1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  bob_->Send("L\r");
  ASSERT_TRUE(bob_->Expect("Planet command (?=help) [A] ?", kDeadlineMs)) << bob_->Output();
  bob_->Send("L\r");
  ASSERT_TRUE(bob_->Expect(kMainPrompt, kDeadlineMs)) << bob_->Output();
  bob_->Send("Q\rY\r");
  EXPECT_EQ(0, bob_->Wait(kDeadlineMs));
  bob_.reset();
  // Both were written meanwhile.
  EXPECT_NE(score_before, Player("Nova Star").Score);
  EXPECT_NE(shown.UpdateMinute, Planet().UpdateMinute);
  ann_->Send("0\r");
  ASSERT_TRUE(ann_->Expect("Have a nice day!", kDeadlineMs)) << ann_->Output();
  EXPECT_EQ(std::string::npos, ann_->Output().find(kChanged));
  EXPECT_EQ(0, Planet().Bank);
  EXPECT_EQ(1e6 + 100000, Player("Nova Star").Credits);
}

// Two new callers type the same alias and both confirm it: the first has
// it, the second is told and asked again.
TEST_F(RacesTest, TwoNewCallersForOneAlias) {
  testing::WriteLocalDropFile("Cat", "Dee", "DORINFO3.DEF");
  testing::WriteLocalDropFile("Dan", "Eve", "DORINFO4.DEF");
  std::unique_ptr<PtyProcess> cat = Call("DORINFO3.DEF");
  std::unique_ptr<PtyProcess> dan = Call("DORINFO4.DEF");
  for (PtyProcess* kt : {cat.get(), dan.get()}) {
    kt->Send("Star Lord\r");
    ASSERT_TRUE(kt->Expect("Is this OK (Y/[N])? ", kDeadlineMs)) << kt->Output();
  }
  cat->Send("Y\r");
  ASSERT_TRUE(cat->Expect("Your Alias has been recorded. Have fun!", kDeadlineMs)) << cat->Output();
  dan->Send("Y\r");
  ASSERT_TRUE(dan->Expect("I'm sorry Dan, but that Alias is already in use.", kDeadlineMs)) << dan->Output();
  ASSERT_TRUE(dan->Expect("-+> ", kDeadlineMs)) << dan->Output();
  dan->Send("Sky Lord\r");
  ASSERT_TRUE(dan->Expect("Is this OK (Y/[N])? ", kDeadlineMs));
  dan->Send("Y\r");
  ASSERT_TRUE(dan->Expect("Your Alias has been recorded. Have fun!", kDeadlineMs)) << dan->Output();
  for (PtyProcess* kt : {cat.get(), dan.get()}) {
    ASSERT_TRUE(kt->Expect("Do you want instructions (Y/N) [N]? ", kDeadlineMs)) << kt->Output();
    kt->Send("N\r");
    ASSERT_TRUE(kt->Expect(kMainPrompt, kDeadlineMs)) << kt->Output();
    kt->Send("Q\rY\r");
    EXPECT_EQ(0, kt->Wait(kDeadlineMs));
  }
  int star = 0, sky = 0;
  for (const AliasEntry& e : ReadAliases()) {
    star += e.Alias() == "Star Lord";
    sky += e.Alias() == "Sky Lord" && e.RealFirst == "Dan";
  }
  EXPECT_EQ(1, star);
  EXPECT_EQ(1, sky);
  EXPECT_NE(0, PlayerWithAlias("Star Lord"));
  EXPECT_NE(0, PlayerWithAlias("Sky Lord"));
}

}  // namespace
}  // namespace kt
