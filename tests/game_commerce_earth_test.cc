/*
 * Tests the shop at Earth: the menu shown on docking, how the first character of an answer picks
 * an item, counted purchases paid to Earth's owner, clearance-sale discounts, the holds limit, the
 * anti-cloak device and the Pick-6 lottery. The fixture seats the shopper at Earth. Shop or
 * ShopAgain type the given answers plus a closing 0, run EarthShop in the harness and return its
 * output, and the test then reads the player and port records back. Tests that must set game or
 * config state before the first run build their own GameHarness, and random draws are pushed ahead
 * of each run so that sales, lottery digits and colours are fixed.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/commerce/earth_shop.h"
#include "game/commerce/lottery.h"
#include "game/main_loop.h"
#include "gamedata/text_file.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;

constexpr int kShopper = 2;
constexpr int kEarthOwner = 3;
constexpr int kGhost = 4;
// The six SaleDiscounts slots run missiles, holds, fighters, mines, shields, ground forces.
// ClearanceSale takes its draws in this same order.
constexpr size_t kFightersSale = 2;  // the order of the clearance sales
constexpr size_t kMissilesSale = 0;
constexpr size_t kShieldsSale = 4;

// A shopper at Earth (sector 1, port 1) with 10 holds and 1005 credits;
// another player and a cloaked ghost elsewhere.
class EarthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.universe().AddPort(1, 1, "Earth", 1);
    h_.universe().AddPlayer(kShopper, "Star Lord", 1);
    h_.universe().AddPlayer(kEarthOwner, "Dark Star", 5);
    h_.universe().AddPlayer(kGhost, "Ghost", 6);
  }
  void SetShopper(const std::function<void(PlayerRecord&)>& change) {
    PlayerRecord p = h_.universe().Player(kShopper);
    change(p);
    h_.universe().PutPlayer(kShopper, p);
  }
  // Sets Earth's owner and empties its treasury, so afterwards the treasury equals exactly what
  // the visit paid in.
  void OwnEarth(int owner) {
    PortRecord earth = h_.universe().Port(1);
    earth.Owner = owner;
    earth.Treasury = 0;
    h_.universe().PutPort(1, earth);
  }
  // Runs the shop with the answers given, then leaves with "0".
  std::string Shop(const std::string& answers) {
    h_.PlayAs(kShopper);
    return ShopAgain(answers);
  }
  // Continues as the player already seated, so a second visit keeps the game state of the first.
  // The appended 0 leaves the shop, which must then return kArrive.
  std::string ShopAgain(const std::string& answers) {
    h_.TypeAnswers(answers + "0\r");
    Next next = Next::kMainPrompt;
    h_.Run([&] { next = EarthShop(h_.game()); });
    EXPECT_EQ(Next::kArrive, next) << answers;
    return h_.Output();
  }
  PlayerRecord Shopper() { return h_.universe().Player(kShopper); }

  GameHarness h_;
};

TEST_F(EarthTest, DockingInSectorOneOpensTheShop) {
  h_.PlayAs(kShopper);
  // P docks at the sector's port. In sector 1 this opens the Earth shop, and 0 then leaves it.
  h_.TypeAnswers("P\r0\r");
  Next next = Next::kMainPrompt;
  h_.Run([&] { next = MainPrompt(h_.game()); });
  EXPECT_EQ(Next::kArrive, next);
  std::string out = h_.Output();
  // The CAN AFFORD column is credits divided by cost, rounded down: 1005 / 500 = 2 holds, 1005 / 5
  // = 201 lottery tickets, 1005 / 50 = 20 shield units.
  const char* in_order[] = {
      "Docking, ",
      "** UNOWNED PORT **",
      "Commerce report for Earth: 12-12-2026 12:",
      "----------------------*--------*------------",
      "         ITEM         *  COST  * CAN AFFORD",
      "[1] Cloak Energy      * 2480   * 0",
      "[2] Sector Mines      * 35000  * 0",
      "[3] Cargo Holds       * 500    * 2",
      "[4] Fighters          * 100    * 10",
      "[5] Play Lottery      * 5      * 201",
      "[6] Missiles          * 100000 * 0",
      "[7] Sensor Robots     * 1000   * 1",
      "[8] Anti-Cloak Device * 500000 * 0",
      "[9] Ground Forces     * 750    * 1",
      "[A] Shield Power      * 50     * 20",
      "[I] Ship Info -=*=- [0] Leave Port",
      "Credits: 1005 -=*=- Buy Which Item? -=>",
  };
  // Each text is searched from where the previous one was found, so the lines must appear in this
  // order.
  size_t at = 0;
  for (const char* text : in_order) {
    size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << out;
    at = found;
  }
  EXPECT_EQ(std::string::npos, out.find("We don't want your goods"));
  // Docking costs one turn.
  EXPECT_EQ(499, Shopper().TurnsLeft);
}

TEST_F(EarthTest, RLaunchesARobot) {
  h_.PlayAs(kShopper);
  // R starts a robot launch and the empty sector answer ends it. The shop then returns
  // kRedisplaySector instead of kArrive.
  h_.TypeAnswers("R\r\r");
  Next next = Next::kMainPrompt;
  h_.Run([&] { next = EarthShop(h_.game()); });
  EXPECT_EQ(Next::kRedisplaySector, next);
  EXPECT_NE(h_.Output().find("Send your robot sensor probe to what sector?"), std::string::npos);
}

TEST_F(EarthTest, OnlyTheFirstCharacterChoosesAnItemButAMustStandAlone) {
  struct Case {
    const char* answers;
    const char* shown;
    const char* absent;
  };
  // 12 picks item 1 and the shop ignores the rest. A only counts when it is the whole answer, so
  // AB is refused. 4E still picks fighters.
  const Case cases[] = {
      {"12\r\r", "Buy how many day's of Cloak Energy? [0] ?", "INAVLID CHOICE!"},
      {"A\r\r", "Buy how much shield power? [0]? ", "INAVLID CHOICE!"},
      {"AB\r", "INAVLID CHOICE!", "shield power"},
      {"X\r", "INAVLID CHOICE!", nullptr},
      {"I\r", "[ Info ]", "INAVLID CHOICE!"},
      {"4E\r\r", "Buy how many fighters? [0]? ", "INAVLID CHOICE!"},
      {"MC\r", "INAVLID CHOICE!", nullptr},                    // not inside "RLM0C"
      {"0C\r", "Buy Which Item? -=>0C", "INAVLID CHOICE!"},  // found inside "RLM0C": leaves (last: the 0 is left over)
  };
  for (const Case& c : cases) {
    std::string out = Shop(c.answers);
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.answers << "\n" << out;
    if (c.absent) {
      EXPECT_EQ(std::string::npos, out.find(c.absent)) << c.answers;
    }
    // No case buys anything, so credits stay at 1005.
    EXPECT_EQ(1005, Shopper().Credits) << c.answers;
  }
}

TEST_F(EarthTest, TheComputerCanBeReachedFromTheShop) {
  h_.PlayAs(kShopper);
  // C opens the computer and 1 is the answer typed inside it. The shop then returns kArrive
  // without treating C as an invalid choice.
  h_.TypeAnswers("C\r1\r");
  Next next = Next::kMainPrompt;
  h_.Run([&] { next = EarthShop(h_.game()); });
  EXPECT_EQ(Next::kArrive, next);
  std::string out = h_.Output();
  EXPECT_NE(out.find("<Computer activated>"), std::string::npos);
  EXPECT_NE(out.find("<Computer deactivated>"), std::string::npos);
  EXPECT_EQ(std::string::npos, out.find("INAVLID CHOICE!"));
}

TEST_F(EarthTest, LLandsOrBuysAPlanet) {
  h_.PlayAs(kShopper);
  h_.TypeAnswers("L\r");
  Next next = Next::kMainPrompt;
  h_.Run([&] { next = EarthShop(h_.game()); });
  EXPECT_EQ(Next::kArrive, next);
  std::string out = h_.Output();
  EXPECT_NE(out.find("<Land/Create planet>"), std::string::npos);
  // With 1005 credits the shopper cannot afford a planet, so L ends at that refusal.
  EXPECT_NE(out.find("You're too poor to buy one."), std::string::npos);
  EXPECT_EQ(std::string::npos, out.find("INAVLID CHOICE!"));
}

TEST_F(EarthTest, MoveLeavesTheShop) {
  // Linking 1 to 2 gives the move prompt a neighbour. M followed by more characters still means
  // move, unlike A, and leaving this way returns kMainPrompt.
  h_.universe().Link(1, {2});
  for (const char* answers : {"M\r\r", "M0\r\r"}) {
    h_.PlayAs(kShopper);
    h_.TypeAnswers(answers);
    Next next = Next::kArrive;
    h_.Run([&] { next = EarthShop(h_.game()); });
    EXPECT_EQ(Next::kMainPrompt, next) << answers;
    EXPECT_NE(h_.Output().find("Move to which sector? "), std::string::npos) << answers;
  }
}

TEST_F(EarthTest, CountedPurchasesChangeTheirFieldAndPayEarthsOwner) {
  struct Case {
    const char* answers;
    // Pointer to the PlayerRecord field the item changes, so one loop can check every item.
    double PlayerRecord::*field;
    double added;
    double cost;
  };
  // Each cost is the count times the menu price: 3 fighters x 100 = 300, 2 robots x 1000 = 2000,
  // 10 shield units x 50 = 500. Cloak energy lowers Cloak by the days bought. 3001 fighters would
  // cost 300100, more than 300000, so nothing changes.
  const Case cases[] = {
      {"2\r1\r", &PlayerRecord::Mines, 1, 35000},
      {"3\r2\r", &PlayerRecord::Holds, 2, 1000},
      {"4\r3\r", &PlayerRecord::Fighters, 3, 300},
      {"6\r1\r", &PlayerRecord::Missiles, 1, 100000},
      {"7\r2\r", &PlayerRecord::SensorRobots, 2, 2000},
      {"9\r2\r", &PlayerRecord::GroundForces, 2, 1500},
      {"A\r10\r", &PlayerRecord::Shields, 10, 500},
      {"1\r2\r", &PlayerRecord::Cloak, -2, 2 * 2480},  // two more days of energy
      {"4\r3001\r", &PlayerRecord::Fighters, 0, 0},     // "You do not have enough credits!"
      {"4\r1E3\r", &PlayerRecord::Fighters, 0, 0},      // an E empties a number answer
      {"4\r0\r", &PlayerRecord::Fighters, 0, 0},
  };
  for (const Case& c : cases) {
    // Credits, holds and Earth's treasury are reset for each case, so every check starts from the
    // same values.
    SetShopper([](PlayerRecord& p) {
      p.Credits = 300000;
      p.Holds = 10;
    });
    OwnEarth(kEarthOwner);
    const double before = Shopper().*c.field;
    std::string out = Shop(c.answers);
    EXPECT_EQ(before + c.added, Shopper().*c.field) << c.answers;
    EXPECT_EQ(300000 - c.cost, Shopper().Credits) << c.answers;
    // Earth belongs to another player, so every credit spent lands in its treasury.
    EXPECT_EQ(c.cost, h_.universe().Port(1).Treasury) << c.answers;
    if (c.cost == 0 && std::string(c.answers) == "4\r3001\r") {
      EXPECT_NE(out.find("You do not have enough credits!"), std::string::npos);
    }
  }
}

TEST_F(EarthTest, UnaffordableCloakEnergyAndAntiCloakArePlainLines) {
  // Not warnings: no extra blank line, and the stacked answers stay.
  for (const char* answers : {"1\r1;4\r\r", "8;4\r\r"}) {
    std::string out = Shop(answers);
    const size_t at = out.find("You do not have enough credits!");
    ASSERT_NE(at, std::string::npos) << answers << "\n" << out;
    EXPECT_NE(out.find("Buy how many fighters? [0]? ", at), std::string::npos) << answers << "\n" << out;
    EXPECT_EQ(1005, Shopper().Credits) << answers;
  }
}

TEST_F(EarthTest, ShoppingAtOnesOwnEarthPaysNothingIntoItsTreasury) {
  OwnEarth(kShopper);
  // 3 fighters at 100 cost 300, leaving 705. The shopper owns Earth, so nothing goes to the
  // treasury.
  Shop("4\r3\r");
  EXPECT_EQ(705, Shopper().Credits);
  EXPECT_EQ(0, h_.universe().Port(1).Treasury);
}

TEST_F(EarthTest, FighterDiscounts) {
  struct Case {
    double discount;
    const char* sale;  // nullptr: no sale announced
    double price;
  };
  // The price is the menu price less the discount: 100 x (1 - 0.5) = 50, and 100 x (1 - 0.98) = 2.
  // Discounts of 0.99 and 0.05 lie outside the accepted range, so no sale is announced and the
  // full 100 is charged.
  const Case cases[] = {
      {0.5, "The Trader's Guild is selling Fighters for 50% off!", 50},
      {0.98, "The Trader's Guild is selling Fighters for 98% off!", 2},
      {0.99, nullptr, 100},  // beyond the bound: no sale
      {0.05, nullptr, 100},
  };
  for (const Case& c : cases) {
    // A fresh harness for each case, since the discount is set directly on the game before the
    // shop runs.
    GameHarness h;
    h.universe().AddPort(1, 1, "Earth", 1);
    h.universe().AddPlayer(kShopper, "Star Lord", 1);
    h.PlayAs(kShopper);
    h.game().SaleDiscounts[kFightersSale] = c.discount;
    h.TypeAnswers("4\r5\r0\r");
    h.Run([&] { EarthShop(h.game()); });
    std::string out = h.Output();
    if (c.sale) {
      EXPECT_NE(out.find(std::string("Special clearance sale! ") + c.sale), std::string::npos) << out;
    } else {
      EXPECT_EQ(std::string::npos, out.find("Special clearance sale!")) << c.discount;
    }
    EXPECT_EQ(1005 - 5 * c.price, h.universe().Player(kShopper).Credits) << c.discount;
    // Every case buys five fighters, ending at 30.
    EXPECT_EQ(30, h.universe().Player(kShopper).Fighters);
  }
}

TEST_F(EarthTest, SalesAreAnnouncedOnceAVisit) {
  h_.PlayAs(kShopper);
  h_.game().SaleDiscounts[kFightersSale] = 0.5;
  std::string out = ShopAgain("4\r\r4\r\r");  // two reports after aborted purchases
  // Only the first report of the visit carries the announcement.
  EXPECT_EQ(1u, testing::Occurrences(out, "Special clearance sale!"));
  out = ShopAgain("X\r");  // a new visit; an invalid choice starts the announcements again
  EXPECT_EQ(2u, testing::Occurrences(out, "Special clearance sale!"));
}

TEST_F(EarthTest, ClearanceSaleDrawsOnlyForItemsWithoutASale) {
  h_.PlayAs(kShopper);
  for (double draw : {0.8, 0.5,     // missiles: a sale of 50 %
                      0.95, 0.05,   // holds: a discount below 0.1 is none
                      0.5,          // fighters: no sale
                      0.9, 0.96,    // mines: above their bound of 0.95
                      0.85, 0.8,    // shields: at their bound
                      0.5}) {       // ground forces: no sale
    h_.random().Push(draw);
  }
  // Only missiles and shields get a sale here, so both the announcements and the discount array
  // show just those two.
  h_.Run([&] { ClearanceSale(h_.game(), true); });
  std::string out = h_.Output();
  EXPECT_NE(out.find("selling Missiles for 50% off!"), std::string::npos) << out;
  EXPECT_NE(out.find("selling Shields for 80% off!"), std::string::npos) << out;
  EXPECT_EQ(2u, testing::Occurrences(out, "Special clearance sale!"));
  EXPECT_EQ((std::array<double, 6>{0.5, 0, 0, 0, 0.8, 0}), h_.game().SaleDiscounts);

  h_.random().Push(0.99);  // every draw from now on would start a sale
  h_.Run([&] { ClearanceSale(h_.game(), true); });
  EXPECT_EQ(0.5, h_.game().SaleDiscounts[kMissilesSale]);  // kept, not drawn again
  EXPECT_EQ(0.8, h_.game().SaleDiscounts[kShieldsSale]);
}

TEST_F(EarthTest, HoldsUpToTheMaximum) {
  struct Case {
    double holds;
    const char* answers;
    const char* text;
    double holds_after;
  };
  // Holds stop at 1000. At the limit the shop refuses; from 999 only one more is allowed, and
  // asking for 2 buys none.
  const Case cases[] = {
      {1000, "3\r", "You dont need any holds.", 1000},
      {999, "3\r1\r", "You need 1 holds.", 1000},
      {999, "3\r2\r", "You don't need that many!", 999},
  };
  for (const Case& c : cases) {
    SetShopper([&](PlayerRecord& p) {
      p.Holds = c.holds;
      p.Credits = 1005;
    });
    std::string out = Shop(c.answers);
    EXPECT_NE(out.find(c.text), std::string::npos) << c.answers << "\n" << out;
    EXPECT_EQ(c.holds_after, Shopper().Holds);
    // Each bought hold costs 500, so credits fall only by what was actually added.
    EXPECT_EQ(1005 - 500 * (c.holds_after - c.holds), Shopper().Credits);
  }
}

TEST_F(EarthTest, AntiCloakUncloaksOthersForThisCallOnlyAndPaysEarthNothing) {
  // 1100000 credits cover two devices: 1100000 - 500000 = 600000 after the first and 100000 after
  // the second.
  SetShopper([](PlayerRecord& p) { p.Credits = 1100000; });
  OwnEarth(kEarthOwner);
  // 8 buys the device, Y confirms, and the empty line answers Hit [Enter].
  std::string out = Shop("8\rY\r\r");
  const char* in_order[] = {
      "Anti-Cloaking Device works for this logon only. Buy one? [y/N]",
      "Anti-Cloaking device activated!",
      "Waves of electromagnetic disruption flood the galaxy...",
      "Dark Star is uncloaked!",
      "Ghost is uncloaked!",
      "...the effect fades.",
      "Hit [Enter]",
  };
  size_t at = 0;
  for (const char* text : in_order) {
    size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << out;
    at = found;
  }
  // The device costs 500000, but unlike the counted items it pays nothing into the other owner's
  // treasury.
  EXPECT_EQ(600000, Shopper().Credits);
  EXPECT_EQ(0, h_.universe().Port(1).Treasury);
  // PlayerSectorOf now gives the real sectors of the other players, while the ghost's stored Cloak
  // stays negative, so the effect exists only in this call.
  EXPECT_EQ(6, PlayerSectorOf(h_.game(), kGhost));
  EXPECT_EQ(5, PlayerSectorOf(h_.game(), kEarthOwner));
  EXPECT_GT(0, h_.universe().Player(kShopper).Cloak);  // his own cloak stays on
  EXPECT_EQ(-3, h_.universe().Player(kGhost).Cloak);

  // A second device bought in the same visit finds nobody left cloaked but is still charged. The
  // third 8 then fails the credit check.
  out = ShopAgain("8\rY\r\r8\r");
  EXPECT_NE(out.find("Too bad noone was cloaked anyhow!"), std::string::npos);
  EXPECT_EQ(100000, Shopper().Credits);  // not enough for a second one
  EXPECT_NE(out.find("You do not have enough credits!"), std::string::npos);
}

TEST_F(EarthTest, AntiCloakDeclinedCostsNothing) {
  SetShopper([](PlayerRecord& p) { p.Credits = 600000; });
  Shop("8\rN\r");
  EXPECT_EQ(600000, Shopper().Credits);
  // Without the device the ghost still shows as cloaked: PlayerSectorOf returns its sector
  // negated.
  EXPECT_EQ(-6, PlayerSectorOf(h_.game(), kGhost));
}

TEST_F(EarthTest, LotteryPlayPaysThePrizeAndTheTicketGoesToEarthsOwner) {
  struct Case {
    std::vector<double> digits;  // draws of the six digits
    int matches;
    double prize;
  };
  // Each draw gives one digit; the first case maps 0.15 to 0.65 onto 1 to 6. The last case draws
  // 1, 2, 3, 2 and then two low digits, so against 112233 one 1, both 2s and one 3 match: 4 in
  // all.
  const Case cases[] = {
      {{0.15, 0.25, 0.35, 0.45, 0.55, 0.65}, 3, 10000},  // 1..6 against 112233
      {{0.95, 0.95, 0.95, 0.95, 0.95, 0.95}, 0, 0},
      {{0.25, 0.15, 0.35, 0.25, 0.15, 0.35}, 6, 100000000},
      {{0.15, 0.25, 0.35, 0.25, 0.05, 0.05}, 4, 100000},
  };
  for (const Case& c : cases) {
    GameHarness h;
    h.universe().AddPort(1, 1, "Earth", 1);
    h.universe().AddPlayer(kShopper, "Star Lord", 1);
    h.universe().AddPlayer(kEarthOwner, "Dark Star", 5);
    PortRecord earth = h.universe().Port(1);
    earth.Owner = kEarthOwner;
    h.universe().PutPort(1, earth);
    h.PlayAs(kShopper);
    // Six draws of 0 keep every clearance-sale slot off before the lottery starts.
    for (int i = 0; i < 6; ++i) h.random().Push(0);  // no new clearance sale
    for (double d : c.digits) h.random().Push(d);
    for (int i = 0; i < 6; ++i) h.random().Push(0);  // the digits' colours
    // 5 opens the lottery, 12 is refused as not six digits, 112233 is the ticket, and 0 leaves.
    h.TypeAnswers("5\r12\r112233\r0\r");
    h.Run([&] { EarthShop(h.game()); });
    std::string out = h.Output();
    // With no matches the prize number is left out, but this string is checked only when something
    // matched.
    const std::string won = "You won" + std::string(c.matches ? " " + std::to_string(static_cast<long>(c.prize)) : "");
    const char* in_order[] = {
        "You may play 3 times daily.",
        "You've played 0 times already.",
        "Welcome to the Intergalactic Pick-6 Lottery!",
        "Enter a 6 digit number for the lottery computer -+>",
        "That's not 6 digits!",
        "The Galactic Lottery Computer picked ",
    };
    size_t at = 0;
    for (const char* text : in_order) {
      size_t found = out.find(text, at);
      ASSERT_NE(found, std::string::npos) << text << "\n" << out;
      at = found;
    }
    PlayerRecord p = h.universe().Player(kShopper);
    EXPECT_EQ(1, p.LotteryPlays);
    // The 5-credit ticket is taken from the shopper and paid into the owner's treasury, and the
    // prize is added to the shopper's credits.
    EXPECT_EQ(1005 + c.prize - 5, p.Credits) << c.matches;
    EXPECT_EQ(5, h.universe().Port(1).Treasury);
    auto news = ReadTextLines(kNewsFileName);
    const std::string news_line = "Star Lord won " + std::to_string(static_cast<long>(c.prize)) + " credits in the lottery!";
    const bool in_news = news && std::find(news->begin(), news->end(), news_line) != news->end();
    // Only wins with more than 3 matches reach the news.
    EXPECT_EQ(c.matches > 3, in_news) << c.matches;
    if (c.matches == 0) {
      EXPECT_NE(out.find("Sorry, you didn't win this time."), std::string::npos);
    } else {
      EXPECT_NE(out.find("You matched " + std::to_string(c.matches) + " digits."), std::string::npos) << out;
      EXPECT_NE(out.find(won + " credits giving you a total of " +
                         std::to_string(static_cast<long>(1005 + c.prize - 5)) + " credits!"),
                std::string::npos)
          << out;
    }
  }
}

TEST_F(EarthTest, LotteryRefusalsChargeNothing) {
  struct Case {
    int plays_per_day;
    double played;
    double credits;
    const char* text;
    const char* count_line;  // nullptr: none
    double played_after;
  };
  // Three refusals: the daily limit already reached, a limit of 0 that bans all play, and 4
  // credits against a 5-credit ticket. None charges credits or counts a play.
  const Case cases[] = {
      {3, 3, 1005, "You will be allowed to play again tomorrow.", "You've played 3 times already.", 3},
      {0, 0, 1005, "Sorry, The supreme ruler has banned all gambling!", nullptr, 0},
      {3, 0, 4, "You can't afford a lottery ticket!", nullptr, 0},
  };
  for (const Case& c : cases) {
    GameHarness h;
    // The play limit is set both in the stored config and in the running call's copy.
    ConfigRecord config = h.universe().config();
    config.LotteryPlays = c.plays_per_day;
    h.universe().SetConfig(config);
    h.game().call.Config.LotteryPlays = c.plays_per_day;
    h.universe().AddPort(1, 1, "Earth", 1);
    PlayerRecord p = h.universe().AddPlayer(kShopper, "Star Lord", 1);
    p.LotteryPlays = c.played;
    p.Credits = c.credits;
    h.universe().PutPlayer(kShopper, p);
    h.PlayAs(kShopper);
    h.TypeAnswers("5\r0\r");
    h.Run([&] { EarthShop(h.game()); });
    std::string out = h.Output();
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    if (c.count_line) {
      EXPECT_NE(out.find(c.count_line), std::string::npos) << out;
    }
    EXPECT_EQ(std::string::npos, out.find("Welcome to the Intergalactic Pick-6 Lottery!"));
    PlayerRecord after = h.universe().Player(kShopper);
    EXPECT_EQ(c.played_after, after.LotteryPlays);
    EXPECT_EQ(c.credits, after.Credits);
  }
}

TEST(LotteryMatches, EachEnteredCharacterMatchesOnce) {
  struct Case {
    const char* entry;
    std::array<int, 6> drawn;
    int matches;
  };
  // Each entered character uses up at most one drawn digit. So 111111 against a single drawn 1
  // gives 1, 100000 against five 0s and a 1 gives 6, 000000 against two 0s gives 2, and letters
  // never match.
  const Case cases[] = {
      {"112233", {1, 2, 3, 4, 5, 6}, 3},
      {"111111", {1, 5, 6, 7, 8, 9}, 1},
      {"123456", {6, 5, 4, 3, 2, 1}, 6},
      {"100000", {0, 0, 0, 0, 0, 1}, 6},
      {"000000", {0, 0, 1, 1, 1, 1}, 2},
      {"abcdef", {1, 2, 3, 4, 5, 6}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.matches, LotteryMatches(c.entry, c.drawn)) << c.entry;
}

}  // namespace
}  // namespace kt
