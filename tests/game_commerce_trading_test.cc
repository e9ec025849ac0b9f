/*
 * Tests docking and trading at a port, the refresh that adds production for the time since a
 * port's stamp, and the PortPrice formula. The fixture places port 2 in the trader's sector, plus
 * a second player who can own it. StandardPort returns a record two days stale, so the refresh
 * inside Dock brings its stock to known figures; PutTrader sets holds, cargo and credits. Tests
 * type answers, run Dock or the main prompt, then check the captured text, the player and port
 * records written back, and the owner's treasury. One test captures the local console through a
 * pipe to check the ANSI colours.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "game/main_loop.h"
#include "game/commerce/port_trading.h"
#include "gamedata/config.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;

constexpr int kPort = 2;
constexpr int kPortSector = 3;
constexpr int kTrader = 2;
constexpr int kOwner = 3;

// A trader docking at port 2 in sector 3. The harness's clock stands at noon
// and moves by a twentieth of a second per reading, so a port stamped at noon
// `days` ago is refreshed by `days` and a fraction of a second of production.
class TradingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.universe().AddPort(kPort, kPortSector, "Alpha Station", 1);
    h_.universe().AddPlayer(kTrader, "Star Lord", kPortSector);
    h_.universe().AddPlayer(kOwner, "Dark Star", 5);
    // Base prices for ore, organics and equipment; with StandardPort's stock they produce the
    // quoted 25, 31 and 31.
    h_.game().BasePrices = {21, 30, 40};
  }
  // Today's day number, in the same form RefreshDay stores.
  double Today() { return DayNumber(h_.universe().config().BaseYear(), h_.clock().Today()); }

  // Ore bought by the port (400 wanted after two days), organics bought (100
  // wanted), equipment sold (1600 on hand).
  PortRecord StandardPort() {
    PortRecord p = h_.universe().Port(kPort);
    p.RefreshDay = Today() - 2;
    p.RefreshMinute = 720;
    p.Units = {200, 0, 1000};
    p.Production = {100, 50, 300};
    // A negative status shows as Buying in the report and a positive one as Selling.
    p.TradeStatus = {-50, -20, 40};
    return p;
  }
  void PutTrader(double holds, std::array<double, 3> cargo, double credits) {
    PlayerRecord p = h_.universe().Player(kTrader);
    p.Holds = holds;
    p.Cargo = cargo;
    p.Credits = credits;
    h_.universe().PutPlayer(kTrader, p);
  }
  std::string Dock(const std::string& answers) {
    h_.PlayAs(kTrader);
    h_.TypeAnswers(answers);
    Next next = Next::kMainPrompt;
    // Qualified so the free function is called rather than this helper; every call is expected to
    // end at kArrive.
    h_.Run([&] { next = kt::Dock(h_.game()); });
    EXPECT_EQ(Next::kArrive, next);
    return h_.Output();
  }

  GameHarness h_;
};

TEST_F(TradingTest, SellingFreesTheHoldsThatTheFollowingPurchaseUses) {
  PortRecord port = StandardPort();
  port.Owner = kOwner;
  port.Treasury = 100;
  h_.universe().PutPort(kPort, port);
  // 30 holds carrying 20 ore leave 10 empty. Selling the ore first frees them, so the equipment
  // offer becomes 30.
  PutTrader(30, {20, 0, 0}, 1000);
  h_.PlayAs(kTrader);
  // P docks from the main prompt; each empty answer takes the offered quantity or the default Y.
  h_.TypeAnswers("P\r\r\r\r\r");
  Next next = Next::kMainPrompt;
  h_.Run([&] { next = MainPrompt(h_.game()); });
  EXPECT_EQ(Next::kArrive, next);
  std::string out = h_.Output();

  // Sale: 20 ore at 25 = 500, raising credits from 1000 to 1500. Purchase: 30 equipment, capped by
  // the holds since 1500 credits would cover 48, at 31 = 930, leaving 570.
  const char* in_order[] = {
      "<Port>",
      "Docking, ",
      "This port is owned by: Dark Star",
      "Commerce report for Alpha Station: 12-12-2026 12:",
      " Items      Status      # units    in holds   Cost",
      "=======    =========   =========   ========   ====",
      "Ore.......  Buying          400         20     25",
      "Organics..  Buying          100          0     31",
      "Equipment.  Selling        1600          0     31",
      "You have 1000 credits and 10 empty cargo holds.",
      "We are buying up to 400.  You have 20 in your holds.",
      "How many holds of Ore do you want to sell [ 20 ]? ",
      "Agreed, 20 units.",
      "We'll buy them for 500 credits.",
      "Do you agree? [Y/n] ",
      "We'll take them!",
      "You have 1500 credits and 30 empty cargo holds.",
      "We are selling up to 1600.  You have 0 in your holds.",
      "How many holds of Equipment do you want to buy [ 30 ]? ",
      "Agreed, 30 units.",
      "We'll sell them for 930 credits.",
      "It's Yours!",
      "You have 570 credits and 0 empty cargo holds.",
  };
  size_t at = 0;
  for (const char* text : in_order) {
    size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << out;
    at = found;
  }
  EXPECT_EQ(std::string::npos, out.find("How many holds of Organics"));  // nothing to sell them
  EXPECT_EQ(std::string::npos, out.find("We don't want your goods"));

  PlayerRecord trader = h_.universe().Player(kTrader);
  EXPECT_EQ(570, trader.Credits);
  EXPECT_EQ((std::array<double, 3>{0, 0, 30}), trader.Cargo);
  // Docking costs one of the 500 starting turns.
  EXPECT_EQ(499, trader.TurnsLeft);
  PortRecord after = h_.universe().Port(kPort);
  EXPECT_EQ(1030, after.Treasury);  // the purchase only; the sale paid nothing in
  // Floored because the refresh adds a fraction of a second of production; the 400 ore the port
  // wanted drops by the 20 sold.
  EXPECT_EQ(380, std::floor(after.Units[0]));
  EXPECT_EQ(100, std::floor(after.Units[1]));
  EXPECT_EQ(1570, std::floor(after.Units[2]));
  // Trading restamps the refresh but leaves production and status as they were.
  EXPECT_EQ(Today(), after.RefreshDay);
  EXPECT_EQ((std::array<double, 3>{100, 50, 300}), after.Production);
  EXPECT_EQ((std::array<double, 3>{-50, -20, 40}), after.TradeStatus);
  // The owner's credits stay at the starting 1005; the money waits in the treasury.
  EXPECT_EQ(1005, h_.universe().Player(kOwner).Credits);
}

TEST_F(TradingTest, QuantityAnswers) {
  // Only equipment is traded: 1600 on hand at 31, ten empty holds.
  struct Case {
    const char* answers;
    double bought;
    int questions;
    const char* text;
  };
  // The offer is 10, capped by the empty holds since 1000 credits cover 32 at 31. The prompt count
  // shows whether a bad figure is asked again, as five digits are, or ends the trade.
  const Case cases[] = {
      {"\r\r", 10, 1, "Agreed, 10 units."},              // empty: the offer
      {"4\r\r", 4, 1, "We'll sell them for 124 credits."},
      {"12345\r3\r\r", 3, 2, "Agreed, 3 units."},         // five digits: asked again
      {"ABC\r", 0, 1, nullptr},                           // letters: no trade
      {"0\r", 0, 1, nullptr},
      {"-5\r", 0, 1, nullptr},
      {"2.9\r\r", 2, 1, "Agreed, 2 units."},              // whole units only
      {"11\r", 0, 1, "You can't afford that much!"},       // above the offer ends it
      {"5\rN\r", 0, 1, "Never mind!"},
      {"5\rY\r", 5, 1, "It's Yours!"},
  };
  for (const Case& c : cases) {
    // A fresh harness per case, so one case's purchase cannot change the next case's stock or
    // credits.
    GameHarness h;
    h.universe().AddPort(kPort, kPortSector, "Alpha Station", 1);
    h.universe().AddPlayer(kTrader, "Star Lord", kPortSector);
    h.game().BasePrices = {21, 30, 40};
    PortRecord p = h.universe().Port(kPort);
    p.RefreshDay = DayNumber(h.universe().config().BaseYear(), h.clock().Today()) - 2;
    p.RefreshMinute = 720;
    // Two days lift equipment to 1000 + 2 × 300 = 1600, priced at 31.
    p.Units = {0, 0, 1000};
    p.Production = {100, 100, 300};
    p.TradeStatus = {0, 0, 40};
    h.universe().PutPort(kPort, p);
    PlayerRecord trader = h.universe().Player(kTrader);
    trader.Holds = 10;
    trader.Cargo = {0, 0, 0};
    trader.Credits = 1000;
    h.universe().PutPlayer(kTrader, trader);
    h.PlayAs(kTrader);
    h.TypeAnswers(c.answers);
    h.Run([&] { kt::Dock(h.game()); });
    std::string out = h.Output();
    EXPECT_EQ(c.questions, static_cast<int>(testing::Occurrences(out, "How many holds of Equipment do you want to buy [ 10 ]? ")))
        << c.answers << "\n" << out;
    if (c.text) {
      EXPECT_NE(out.find(c.text), std::string::npos) << c.answers << "\n" << out;
    }
    EXPECT_EQ(std::string::npos, out.find("We don't want your goods")) << c.answers;
    EXPECT_EQ(std::string::npos, out.find("How many holds of Ore")) << c.answers;  // status 0: never offered
    EXPECT_NE(out.find("Ore.......  Selling"), std::string::npos) << c.answers;
    PlayerRecord after = h.universe().Player(kTrader);
    EXPECT_EQ(c.bought, after.Cargo[2]) << c.answers;
    // Credits and stock are checked against the units actually bought, so every refused answer
    // must change nothing.
    EXPECT_EQ(1000 - 31 * c.bought, after.Credits) << c.answers;
    EXPECT_EQ(1600 - c.bought, std::floor(h.universe().Port(kPort).Units[2])) << c.answers;
  }
}

TEST_F(TradingTest, SellingMoreThanCarriedEndsThatCommodity) {
  h_.universe().PutPort(kPort, StandardPort());
  PutTrader(30, {20, 0, 0}, 0);  // no credits: nothing to buy
  // 21 is one more than the 20 carried; the refusal ends the ore trade with the cargo untouched.
  std::string out = Dock("21\r");
  EXPECT_NE(out.find("You don't have that much!"), std::string::npos) << out;
  EXPECT_EQ(20, h_.universe().Player(kTrader).Cargo[0]);
  EXPECT_EQ(0, h_.universe().Player(kTrader).Credits);
}

TEST_F(TradingTest, NothingToTradeGetsTheCyanRefusal) {
  h_.universe().PutPort(kPort, StandardPort());
  struct Case {
    double holds;
    std::array<double, 3> cargo;
    double credits;
  };
  // Equipment costs 31, so 30 credits buy nothing. Holds full of equipment leave no room and carry
  // nothing the port buys.
  const Case cases[] = {
      {20, {0, 0, 20}, 1000},  // full holds, nothing the port buys
      {20, {0, 0, 0}, 30},     // credits below one unit
  };
  for (const Case& c : cases) {
    PutTrader(c.holds, c.cargo, c.credits);
    std::string out = Dock("");
    EXPECT_NE(out.find("We don't want your goods and you can't buy ours John!"), std::string::npos) << out;
    EXPECT_EQ(std::string::npos, out.find("How many holds"));
    // The closing line must show each case's unchanged credits and its count of empty holds.
    EXPECT_NE(out.find("You have" + std::string(c.credits == 30 ? " 30 credits and 20" : " 1000 credits and 0") +
                       " empty cargo holds."),
              std::string::npos)
        << out;
  }
}

TEST_F(TradingTest, ReportColoursBuyingYellowSellingGreenAndTheRefusalCyan) {
  h_.universe().PutPort(kPort, StandardPort());
  PutTrader(20, {0, 0, 20}, 1000);  // nothing to trade
  int screen[2];
  // The local console writes into this pipe. The read end is non-blocking, so the drain loop below
  // stops once the pipe is empty.
  ASSERT_EQ(0, ::pipe(screen));
  ::fcntl(screen[0], F_SETFL, O_NONBLOCK);
  h_.io().console = Console(-1, screen[1]);
  h_.io().LocalEcho = -1;
  h_.io().AnsiUser = 1;
  Dock("");
  // Detached before reading, so later output no longer goes into the pipe.
  h_.io().console = Console();
  std::string local;
  char buf[4096];
  for (ssize_t n; (n = ::read(screen[0], buf, sizeof buf)) > 0;) local.append(buf, static_cast<size_t>(n));
  ::close(screen[0]);
  ::close(screen[1]);
  // ANSI codes 33, 32 and 36 set yellow, green and cyan, and 40 a black background.
  EXPECT_NE(local.find("\033[0;33;40mOre.......  Buying "), std::string::npos) << local;
  EXPECT_NE(local.find("\033[0;33;40mOrganics..  Buying "), std::string::npos);
  EXPECT_NE(local.find("\033[0;32;40mEquipment.  Selling"), std::string::npos);
  EXPECT_NE(local.find("36;40mWe don't want your goods"), std::string::npos);
}

TEST_F(TradingTest, PurchaseMoneyGoesOnlyToAnotherOwnersTreasury) {
  const struct {
    int owner;
    double treasury_after;
  } cases[] = {{0, 0}, {kTrader, 0}, {kOwner, 62}};
  for (const auto& c : cases) {
    PortRecord port = StandardPort();
    port.Owner = c.owner;
    port.Treasury = 0;
    h_.universe().PutPort(kPort, port);
    PutTrader(2, {0, 0, 0}, 1000);
    // The first empty answer takes the offer of 2; the second takes the default agreement.
    Dock("\r\r");
    EXPECT_EQ(c.treasury_after, h_.universe().Port(kPort).Treasury) << c.owner;
    EXPECT_EQ(938, h_.universe().Player(kTrader).Credits) << c.owner;
  }
}

TEST_F(TradingTest, RefusalsBeforeDocking) {
  PlayerRecord p = h_.universe().Player(kTrader);
  p.TurnsLeft = 0;
  h_.universe().PutPlayer(kTrader, p);
  // With no turns, the refusal comes before any docking text.
  std::string out = Dock("");
  EXPECT_NE(out.find("Sorry but you have no turns left."), std::string::npos);
  EXPECT_EQ(std::string::npos, out.find("Docking"));

  p.TurnsLeft = 10;
  p.Sector = 4;  // no port there
  h_.universe().PutPlayer(kTrader, p);
  out = Dock("");
  EXPECT_NE(out.find("There's nothing there!"), std::string::npos);
  // A dock refused for lack of a port costs no turn.
  EXPECT_EQ(10, h_.universe().Player(kTrader).TurnsLeft);
}

TEST_F(TradingTest, RefreshCountsAtMostTenDays) {
  // Each case starts from 0 units at 100 a day: 2 days give 200, 10 or more are capped at 1000,
  // and a stamp 5 days in the future also yields the full 1000.
  const struct {
    double days_ago;
    double units;
  } cases[] = {
      {2, 200},
      {10, 1000},
      {30, 1000},
      {-5, 1000},  // stamped in the future: the clock went back
  };
  for (const auto& c : cases) {
    PortRecord p = h_.universe().Port(kPort);
    p.RefreshDay = Today() - c.days_ago;
    p.RefreshMinute = 720;
    p.Units = {0, 0, 0};
    p.Production = {100, 100, 100};
    h_.universe().PutPort(kPort, p);
    h_.Run([&] { RefreshPort(h_.game(), kPort); });
    PortRecord after = h_.universe().Port(kPort);
    EXPECT_EQ(c.units, std::floor(after.Units[0])) << c.days_ago;
    EXPECT_EQ(Today(), after.RefreshDay);
    // Checked within one minute because the harness clock advances a little on each reading.
    EXPECT_NEAR(720, after.RefreshMinute, 1);
  }
}

TEST_F(TradingTest, StockNeverExceedsTenDaysOfProduction) {
  // Every stock starts above ten days of its production (1000, 100 and 10), so each elapsed time,
  // short or long, must end within the cap.
  for (double elapsed_days : {0.5, 3.0, 10.0, 400.0}) {
    PortRecord p = h_.universe().Port(kPort);
    p.RefreshDay = Today() - elapsed_days;
    p.RefreshMinute = 720;
    p.Units = {5000, 90, 999};
    p.Production = {100, 10, 1};
    p.TradeStatus = {100, -100, 50};
    h_.universe().PutPort(kPort, p);
    h_.Run([&] { RefreshPort(h_.game(), kPort); });
    PortRecord after = h_.universe().Port(kPort);
    for (int c = 0; c < 3; ++c) {
      // The small relative tolerance allows for the fraction of a second the clock adds.
      EXPECT_LE(after.Units[c], 10 * after.Production[c] * (1 + 1e-6)) << elapsed_days << " " << c;
      // After the refresh, the game's PortPrices must be at least 1 for every commodity.
      EXPECT_GE(h_.game().PortPrices[c], 1);
    }
  }
  // Ore: stock at ten days of production with sensitivity 100 sells at the floor.
  EXPECT_EQ(1, h_.game().PortPrices[0]);
}

TEST(PortPrice, FormulaWithItsFloor) {
  const struct {
    // All seven cases fit base × (1 − status × units ÷ (1000 × production)), rounded to the
    // nearest whole and floored at 1. For example, 21 × (1 + 50 × 400 ÷ 100000) = 25.2 gives 25.
    double base, status, units, production, price;
  } cases[] = {
      {20, 100, 1000, 100, 1},  // selling at ten days of stock: 0 becomes 1
      {20, 50, 0, 100, 20},
      {21, -50, 400, 100, 25},   // a buying port pays more the more it wants
      {40, 40, 1600, 300, 31},   // 31.47 rounds down
      {30, -20, 100, 50, 31},
      {20, 10, 250, 100, 20},    // 19.5 rounds up
      {20, 0, 500, 100, 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.price, PortPrice(c.base, c.status, c.units, c.production)) << c.base << " " << c.units;
  }
}

}  // namespace
}  // namespace kt
