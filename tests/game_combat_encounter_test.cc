// The defended-sector encounter: the menu, retreat, battle, surrender,
// bribe, the Xannor's bonus turns and their headquarters.

#include <gtest/gtest.h>

#include "game/combat/encounter.h"
#include "game/game.h"
#include "game/play/movement.h"
#include "gamedata/radio_file.h"
#include "tests/game_harness.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::ExpectInOrder;
using testing::GameHarness;
using testing::Has;

// Record numbers of the caller and of a second player whose fighters guard sectors in several
// tests.
constexpr int kMe = 2;
constexpr int kOwner = 3;
// The caller's sector, linked to 8 and 10; 8 is his previous sector, where a retreat leads.
constexpr int kHere = 9;
// Sector of the headquarters fight; it is linked only to 29.
constexpr int kHq = 30;

// Answers to a question that follows a warning carry a word typed ahead
// (x), which the warning throws away as it would a caller's.
class EncounterTest : public ::testing::Test {
 protected:
  EncounterTest() : h_(testing::UniverseSize{5, 30, 4, 3}) {}
  // The looped tests call this again between cases: re-adding both players restores ships, credits
  // and turns, while the newspaper file is kept, so its lines add up across cases.
  void SetUp() override {
    h_.universe().Link(kHere, {8, 10});
    h_.universe().Link(kHq, {29});
    // AddPlayer's ship starts with 1005 credits and 500 turns, the values the tests count from.
    PlayerRecord p = h_.universe().AddPlayer(kMe, "Star Lord", kHere);
    p.Fighters = 100;
    p.Cloak = 0;
    p.PreviousSector = 8;
    p.Mines = 5;
    h_.universe().PutPlayer(kMe, p);
    h_.universe().AddPlayer(kOwner, "Dark Star", 12);
  }
  // Owner is a player record, -1 or -2: the outputs below show -1 fighters paying Xannor bonuses
  // and -2 fighters taking bribes.
  void Guard(double fighters, double owner, int sector = kHere) {
    SectorRecord s = h_.universe().Sector(sector);
    s.Fighters = fighters;
    s.FighterOwner = owner;
    h_.universe().PutSector(sector, s);
  }
  void Ship(const std::function<void(PlayerRecord&)>& change) {
    PlayerRecord p = h_.universe().Player(kMe);
    change(p);
    h_.universe().PutPlayer(kMe, p);
  }
  // Queued for the harness random source in order; the tests rely on the last value answering
  // every later draw, so {0.9, 0.1} is one 0.9 draw followed by 0.1 for all the rest.
  void Draws(std::initializer_list<double> draws) {
    for (double d : draws) h_.random().Push(d);
  }
  // Arrives in the player's sector with these answers; the Next it ends in,
  // or nullopt when the call ended.
  std::optional<Next> Enter(const std::string& answers) {
    h_.PlayAs(kMe);
    h_.TypeAnswers(answers);
    std::optional<Next> next;
    // end_ holds why the call ended, if it did; next stays nullopt when Run stops before Arrive
    // returns, as after a death.
    end_ = h_.Run([&] { next = Arrive(h_.game()); });
    out_ = h_.Output();
    return next;
  }
  PlayerRecord Me() { return h_.universe().Player(kMe); }
  SectorRecord Here(int s = kHere) { return h_.universe().Sector(s); }
  void ExpectConsistent() {
    testing::ExpectUniverseConsistent(h_.universe().file(), h_.universe().config());
  }
  GameHarness h_;
  std::string out_;
  std::optional<EndReason> end_;
};

// Neither the caller's own fighters nor a teammate's (both on team 4) stop him: Arrive goes
// straight to redisplaying the sector.
TEST_F(EncounterTest, OwnAndTeamFightersLetThePlayerIn) {
  Guard(50, kMe);
  EXPECT_EQ(Next::kRedisplaySector, Enter(""));
  Guard(50, kOwner);
  Ship([](PlayerRecord& p) { p.Team = 4; });
  PlayerRecord o = h_.universe().Player(kOwner);
  o.Team = 4;
  h_.universe().PutPlayer(kOwner, o);
  EXPECT_EQ(Next::kRedisplaySector, Enter(""));
  EXPECT_FALSE(Has(out_, "You have to defeat"));
}

TEST_F(EncounterTest, TheMenuFindsTheAnswerAnywhereInItsLetters) {
  Guard(50, -2);
  Draws({0.5});
  EXPECT_EQ(Next::kArrive, Enter("S\r" "I\r" "\r" "AB\r" "BD\r" "\r"));
  ExpectInOrder(out_, {"Sector: 9", "You have to defeat the fighters before you can enter this sector.",
                       "Fighters: 100 / 50", "Option? (A,B,D,I,Q,R,S,T,?=Help):? ", "Sector: 9",
                       "Name     : Star Lord", "<Help>", "A - <A>ttack", "T - <T>eam Menu", "Invalid command.",
                       "We MAY join up if you pay us enough John!",
                       "You have 1005 credits. How much do you offer? -+>"});
  EXPECT_EQ(100, Me().Fighters);
  EXPECT_EQ(50, Here().Fighters);
}

TEST_F(EncounterTest, LayingMinesAndQuitting) {
  Guard(50, -1);
  // Owner -1 fighters do not stop D; after laying 2 mines the encounter returns kArrive.
  EXPECT_EQ(Next::kArrive, Enter("D\r2\r"));
  EXPECT_TRUE(Has(out_, "Sector 9 is now mined!"));
  EXPECT_EQ(2, Here().Mines);
  // SkipMines spares the layer his own field on the re-arrival that follows.
  EXPECT_TRUE(h_.game().SkipMines);
  // The first Q is declined with N and the menu comes back; the second Q is confirmed, so the
  // question is asked twice.
  Enter("Q\rN\rQ\rY\r");
  EXPECT_EQ(EndReason::kQuit, end_);
  EXPECT_EQ(2u, testing::Occurrences(out_, "Are you sure (Y/N)? "));
}

TEST_F(EncounterTest, RetreatEscapesToThePreviousSector) {
  Guard(50, kOwner);
  Draws({0.5});  // no counter-attack
  EXPECT_EQ(Next::kArrive, Enter("R\r"));
  ExpectInOrder(out_, {"<Retreat>", "You escaped!"});
  // The ship is in sector 8, PreviousSector now points back at 9, and the game's own sector index
  // agrees with the record.
  EXPECT_EQ(8, Me().Sector);
  EXPECT_EQ(kHere, Me().PreviousSector);
  EXPECT_EQ(8, PlayerSectorOf(h_.game(), kMe));
}

TEST_F(EncounterTest, ACounterAttackCanWipeOutTheDefenders) {
  Guard(50, kOwner);
  Draws({0.9, 0.1});  // counter-attack; every exchange lost by the enemy
  EXPECT_EQ(Next::kArrive, Enter("R\r"));
  ExpectInOrder(out_, {"ENEMY COUNTER-ATTACK!", "You lost 0 fighters, 100 remain", "Enemy lost 50 fighters, 0 remain",
                       "Defense force wiped out!"});
  // The retreat did not happen: the caller stays in kHere, the defenders are gone and the sector
  // has no owner.
  EXPECT_EQ(kHere, Me().Sector);
  EXPECT_EQ(0, Here().Fighters);
  EXPECT_EQ(0, Here().FighterOwner);
}

TEST_F(EncounterTest, ACounterAttackThatTakesFightersAndShieldsLeavesNoEscape) {
  Guard(50, kOwner);
  Ship([](PlayerRecord& p) {
    p.Fighters = 10;
    p.Shields = 20;
  });
  for (int i = 0; i < 11; ++i) h_.random().Push(0.9);  // counter-attack; the enemy wins 10 exchanges
  h_.random().Push(0.1);                                  // the shields lose every blow
  EXPECT_FALSE(Enter("R\r").has_value());
  // 10 fighters lost, then 20 shield units: the ship has nothing left and,
  // without a cloak, does not escape.
  ExpectInOrder(out_, {"You lost 10 fighters, 0 remain", "Enemy attacking your ship!", "Shields reduced to: 0"});
  EXPECT_EQ(EndReason::kQuit, end_);
  EXPECT_TRUE(Has(out_, "You didn't escape!"));
  // KilledBy holds the caller's own record here, not the fighters' owner, and the 50 defenders are
  // untouched.
  EXPECT_EQ(kMe, Me().KilledBy);
  EXPECT_EQ(50, Here().Fighters);
  ExpectConsistent();
}

TEST_F(EncounterTest, WithNothingLeftOnlyTheCloakSaves) {
  Guard(50, -1);
  Ship([](PlayerRecord& p) {
    p.Fighters = 0;
    p.Shields = 0;
    p.Cloak = -2;
    p.PreviousSector = 0;
  });
  // The warp draw keeps naming an empty slot (a pinned clock): the retreat
  // takes the first warp that leads away; the cloak then saves the ship.
  Draws({0.99});
  EXPECT_EQ(Next::kArrive, Enter("R\r"));
  EXPECT_TRUE(Has(out_, "You escaped!"));
  EXPECT_EQ(8, Me().Sector);

  // Back in kHere without a cloak, the same retreat with nothing left destroys the ship and ends
  // the call.
  Ship([](PlayerRecord& p) {
    p.Sector = kHere;
    p.Cloak = 0;
  });
  Enter("R\r");
  EXPECT_EQ(EndReason::kQuit, end_);
  ExpectInOrder(out_, {"You didn't escape!", "Your ship has been destroyed!"});
  EXPECT_EQ(kMe, Me().KilledBy);
  ExpectConsistent();
}

TEST_F(EncounterTest, OverwhelmingForceHearsTheRadioBeforeTheFirstExchange) {
  Guard(100, kOwner);
  Ship([](PlayerRecord& p) { p.Fighters = 2000; });
  Draws({0.1});
  // 1500 against 100 brings the surrender offer before any exchange; x is the typed-ahead word the
  // warning discards, N refuses, and the battle then wins every exchange at 0.1 with no losses.
  EXPECT_EQ(Next::kRedisplaySector, Enter("A\r1500\rx\rN\r"));
  ExpectInOrder(out_, {"How many fighters do you wish to use? ", "RADIO MESSAGE COMING IN!",
                       "This is the captain of the fighter group in sector 9", "WE WISH TO SURRENDER!!!",
                       "Will you accept our surrender? [Y]/N -=>", " You lost 0 fighter(s)",
                       " You destroyed 100 enemy fighters.", "You defeated all the fighters and have 2000 left."});
  EXPECT_EQ(1u, testing::Occurrences(out_, "RADIO MESSAGE"));
  EXPECT_TRUE(Has(h_.dir().Slurp("ktmesg.dat"), "Star Lord destroyed 100 fighters belonging to Dark Star"));
  EXPECT_EQ(0, Here().FighterOwner);
}

TEST_F(EncounterTest, SurrenderedFightersJoinTheShip) {
  Guard(100, kOwner);
  Ship([](PlayerRecord& p) { p.Fighters = 2000; });
  Draws({0.1});
  // The empty answer takes the default Y: the 100 defenders join the ship, giving 2100, and none
  // are destroyed.
  EXPECT_EQ(Next::kRedisplaySector, Enter("A\r1500\rx\r\r"));
  ExpectInOrder(out_, {"We join your forces!", " 100 fighters surrendered!", " You lost 0 fighter(s)",
                       " You destroyed 0 enemy fighters."});
  EXPECT_EQ(2100, Me().Fighters);
  EXPECT_EQ(0, Here().Fighters);
  EXPECT_EQ(0, Here().FighterOwner);
  EXPECT_TRUE(Has(h_.dir().Slurp("ktmesg.dat"), " 100 fighters in sector 9 surrendered to Star Lord"));
}

TEST_F(EncounterTest, ABattleLostWithTheShieldsDestroysTheShip) {
  Guard(50, kOwner);
  Ship([](PlayerRecord& p) {
    p.Fighters = 10;
    p.Shields = 5;
  });
  for (int i = 0; i < 10; ++i) h_.random().Push(0.9);  // every fighter lost
  h_.random().Push(0.1);                                  // every blow on the shields lands
  EXPECT_FALSE(Enter("A\r10\r").has_value());
  EXPECT_EQ(EndReason::kQuit, end_);
  ExpectInOrder(out_, {" You lost 10 fighter(s)", " You destroyed 0 enemy fighters.",
                       "Fighters gone! Enemy attacking your ship!", "Fighters remaining: 50",
                       "Shields reduced to: 0", "Your ship has been destroyed!"});
  // The ship again names its own record as killer; the defenders and their owner stay.
  EXPECT_EQ(kMe, Me().KilledBy);
  EXPECT_EQ(50, Here().Fighters);
  EXPECT_EQ(kOwner, Here().FighterOwner);
  EXPECT_TRUE(Has(h_.dir().Slurp("ktmesg.dat"), "  -  Star Lord was killed!"));
  ExpectConsistent();
}

TEST_F(EncounterTest, AttackRefusalsGoBackToTheMenu) {
  Guard(100, kOwner);
  // Six refused counts: 101, zero, 1E30, negative, text and a huge number; only 101 prints the
  // limit, and each returns to the menu, so Option? appears 1 + 6 = 7 times with nothing moved.
  Enter("A\r101\r" "A\r0\r" "A\r1E30\r" "A\r-4\r" "A\rmany\r" "A\r99999999999\r");
  EXPECT_EQ(1u, testing::Occurrences(out_, "You only have 100!"));
  EXPECT_EQ(7u, testing::Occurrences(out_, "Option? "));
  EXPECT_EQ(100, Me().Fighters);
  EXPECT_EQ(100, Here().Fighters);
  Ship([](PlayerRecord& p) { p.Fighters = 0; });
  // With no fighters aboard, A is refused before any count is asked.
  Enter("A\r");
  EXPECT_TRUE(Has(out_, "You don't have any fighters!"));
}

TEST_F(EncounterTest, BigBattlesExchangeSevenHundredFiftyAtATime) {
  Guard(5000, -1);
  // 5000 against 5000 Xannor: only the first exchange is lost, costing 750 fighters at once, so
  // 4250 remain.
  Ship([](PlayerRecord& p) { p.Fighters = 5000; });
  Draws({0.9, 0.1});  // the first exchange lost: 750 at once
  EXPECT_EQ(Next::kRedisplaySector, Enter("A\r5000\r"));
  ExpectInOrder(out_, {"Whee fyte to", " You lost 750 fighter(s)", " You destroyed 5000 enemy fighters.",
                       "Collect 20 turns bonus for destroying 5000 Xannor!!",
                       "You defeated all the fighters and have 4250 left."});
  EXPECT_EQ(4250, Me().Fighters);
  // The bonus is 5000 / 250 = 20 turns on top of the 500 AddPlayer gives.
  EXPECT_EQ(520, Me().TurnsLeft);
}

TEST_F(EncounterTest, XannorBonusTurnsComeInWholeQuartersOfAThousand) {
  struct Case {
    double xannor;
    double bonus;
  };
  // 999 / 250 = 3.996 earns 3 turns and 249 / 250 earns none: only whole quarters of a thousand
  // count.
  for (Case c : {Case{999, 3}, Case{249, 0}}) {
    SetUp();
    Guard(c.xannor, -1);
    Ship([&](PlayerRecord& p) { p.Fighters = c.xannor; });
    h_.random().Push(0.1);
    Enter("A\r" + std::to_string(static_cast<int>(c.xannor)) + "\r");
    EXPECT_EQ(500 + c.bonus, Me().TurnsLeft) << c.xannor;
    EXPECT_EQ(c.bonus > 0, Has(out_, "Collect 3 turns bonus for destroying 999 Xannor!!")) << c.xannor;
    EXPECT_EQ(c.bonus > 0, Has(out_, "Collect")) << c.xannor;
  }
  // Only the 999 case writes a bonus line, so the kept newspaper holds it once.
  EXPECT_EQ(1u, testing::Occurrences(h_.dir().Slurp("ktmesg.dat"),
                                     "Star Lord collected 3 turns bonus for destroying 999 Xannor!!"));
}

TEST_F(EncounterTest, TheHeadquartersVictoryPaysOnce) {
  // 10 Xannor fighters guard kHq and the caller is moved there; one 0.1 draw wins every exchange.
  Guard(10, -1, kHq);
  Ship([](PlayerRecord& p) { p.Sector = kHq; });
  h_.random().Push(0.1);
  EXPECT_EQ(Next::kRedisplaySector, Enter("A\r10\r"));
  ExpectInOrder(out_, {"You defeated all the fighters and have 100 left.", "[PAUSE]",
                       "Collect 1,000,000 credits bonus!"});
  EXPECT_EQ(1005 + 1000000, Me().Credits);
  // The victory marks sector 21's XannorGroup with the winner's record.
  EXPECT_EQ(kMe, Here(21).XannorGroup);
  const std::string stars(79, '*');
  ExpectInOrder(h_.dir().Slurp("ktmesg.dat"),
                {stars, "Congratulations go to Star Lord who defeated the Xannor HQ!!!", stars});
  // Three radio messages are written, each with -2 as both recipient and sender.
  RadioFile radio;
  radio.Open();
  ASSERT_EQ(3, radio.Count());
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(-2, radio.Read(n).Recipient);
    EXPECT_EQ(-2, radio.Read(n).Sender);
  }
  // A second arrival meets no fighters and pays nothing more.
  EXPECT_EQ(Next::kRedisplaySector, Enter(""));  // nothing left to fight
  EXPECT_EQ(1005 + 1000000, Me().Credits);
}

TEST_F(EncounterTest, MercenariesSellOutForEnoughCredits) {
  Guard(50, -2);
  Draws({0.5, 0.5});  // no refusal; price 50 x (1 + 2 x 0.5) = 100
  // Offering 200 against a price of 100 buys the 50 fighters and the whole offer is paid: 1005 -
  // 200 = 805 credits, 100 + 50 = 150 fighters.
  EXPECT_EQ(Next::kArrive, Enter("B\r200\r"));
  EXPECT_TRUE(Has(out_, "Good Deal! We join up with you!"));
  EXPECT_EQ(150, Me().Fighters);
  EXPECT_EQ(805, Me().Credits);
  EXPECT_EQ(0, Here().Fighters);
  EXPECT_EQ(0, Here().FighterOwner);
}

TEST_F(EncounterTest, BribeRefusalsAndInsults) {
  struct Case {
    double owner;
    double planet;
    std::string answers;
    std::vector<double> draws;  // the refusal draw, the price; the battle then wins every exchange
    const char* text;
    double fighters_after, sector_after, credits_after;
  };
  // Too low (60 against 100) or beyond the 1005 credits draws the insult and a battle that wipes
  // the defenders; bad amounts ask again; a planet, a player owner or the Xannor refuse outright,
  // and only the Xannor then fight. No case costs credits or ship fighters.
  const Case cases[] = {
      {-2, 0, "B\r60\r", {0.5, 0.5}, "You insult us John! Prepare to DIE!", 100, 0, 1005},     // then beaten
      {-2, 0, "B\r5000\r", {0.5}, "You insult us John! Prepare to DIE!", 100, 0, 1005},   // more than he has
      {-2, 0, "B\r-5\r", {0.5}, "How much do you offer?", 100, 50, 1005},
      {-2, 0, "B\r1E30\r", {0.5}, "How much do you offer?", 100, 50, 1005},
      {-2, 0, "B\rlots\r", {0.5}, "How much do you offer?", 100, 50, 1005},
      {-2, 1, "B\r", {}, "Scram John, This planet is OURS!", 100, 50, 1005},
      {kOwner, 0, "B\r", {}, "We don't accept no Bribes John!", 100, 50, 1005},
      {-1, 0, "B\r", {}, "We don't accept no Bribes John!", 100, 0, 1005},             // the Xannor fight
  };
  for (const Case& c : cases) {
    SetUp();
    Guard(50, c.owner);
    SectorRecord s = Here();
    s.Planet = c.planet;
    h_.universe().PutSector(kHere, s);
    for (double d : c.draws) h_.random().Push(d);
    // A zero sector_after marks a case that ends in battle, which one 0.1 draw wins throughout.
    if (c.sector_after == 0) h_.random().Push(0.1);  // a battle: every exchange won
    Enter(c.answers);
    EXPECT_TRUE(Has(out_, c.text)) << c.answers << c.owner;
    EXPECT_EQ(c.fighters_after, Me().Fighters) << c.answers << c.owner;
    EXPECT_EQ(c.sector_after, Here().Fighters) << c.answers << c.owner;
    EXPECT_EQ(c.credits_after, Me().Credits) << c.answers << c.owner;
  }
}

}  // namespace
}  // namespace kt
