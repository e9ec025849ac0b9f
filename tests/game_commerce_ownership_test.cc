/*
 * Exercises buying a port and collecting or reporting port treasuries, using a game harness that
 * holds four ports and two players. Each test edits port and player records through the fixture's
 * helpers, types answers into the harness, and runs BuyPort, PortTreasuries or the main prompt. It
 * then checks the captured output text, the records written back, and the radio file where the
 * seller's notice lands. Port 2 sits in the buyer's own sector and is priced at 600, because SetUp
 * stamps it as just refreshed with productions 100, 200 and 300.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/main_loop.h"
#include "game/commerce/port_ownership.h"
#include "gamedata/config.h"
#include "gamedata/radio_file.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;

// The buyer starts in kPortSector, so Buy offers port kPort unless a test first moves him
// elsewhere.
constexpr int kBuyer = 2;
constexpr int kSeller = 3;
constexpr int kPort = 2;
constexpr int kPortSector = 3;

class OwnershipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.universe().AddPort(1, 1, "Earth", 1);
    h_.universe().AddPort(kPort, kPortSector, "Alpha Station", 2);
    h_.universe().AddPort(3, 7, "Beta Outpost", 3);
    h_.universe().AddPort(4, 9, "Gamma Depot", 1);
    h_.universe().AddPlayer(kBuyer, "Star Lord", kPortSector);
    h_.universe().AddPlayer(kSeller, "Dark Star", 5);
    // Port 2 was refreshed just now: productions 100, 200 and 300.
    PortRecord p = h_.universe().Port(kPort);
    // Stamping today's day at minute 720 (noon) means the refresh done while quoting adds almost
    // nothing, so the price stays 100 + 200 + 300 = 600.
    p.RefreshDay = DayNumber(h_.universe().config().BaseYear(), h_.clock().Today());
    p.RefreshMinute = 720;
    p.Production = {100, 200, 300};
    h_.universe().PutPort(kPort, p);
  }
  // Read-modify-write of the whole port record, so every field not set here keeps the value read
  // from the universe.
  void SetPort(int port, int owner, double treasury) {
    PortRecord p = h_.universe().Port(port);
    p.Owner = owner;
    p.Treasury = treasury;
    h_.universe().PutPort(port, p);
  }
  // The lambda changes only the fields a test cares about; the rest of the record is written back
  // as read.
  void SetPlayer(int record, const std::function<void(PlayerRecord&)>& change) {
    PlayerRecord p = h_.universe().Player(record);
    change(p);
    h_.universe().PutPlayer(record, p);
  }
  // Every outcome, whether a sale or a refusal, is expected to return to the sector display.
  std::string Buy(const std::string& answers) {
    h_.PlayAs(kBuyer);
    h_.TypeAnswers(answers);
    // Starts at a value other than the expected one, so a run that ends before BuyPort returns
    // fails the check below.
    Next next = Next::kMainPrompt;
    h_.Run([&] { next = BuyPort(h_.game()); });
    EXPECT_EQ(Next::kRedisplaySector, next);
    return h_.Output();
  }
  // With collect true the treasuries are emptied into the player's credits; with false they are
  // only listed.
  std::string Treasuries(bool collect) {
    h_.PlayAs(kBuyer);
    h_.Run([&] { PortTreasuries(h_.game(), collect); });
    return h_.Output();
  }

  GameHarness h_;
};

TEST_F(OwnershipTest, BuyingFromTheOwnerPaysHimPriceAndTreasury) {
  // The seller gets both the 600 price and the 3000 in the treasury, and his PortsOwned of 1 drops
  // to 0.
  SetPort(kPort, kSeller, 3000);
  SetPlayer(kSeller, [](PlayerRecord& p) { p.PortsOwned = 1; });
  std::string out = Buy("Y\r");
  const char* in_order[] = {
      "This port is owned by: Dark Star",
      "Commerce report for Alpha Station",
      "This port is for sale for 600 credits. You have 1005 credits.",
      "You may buy it from Dark Star if you wish.",
      "Do you wish to buy it? [y/N]",
      "Sold!",
      "Credits transferred to Dark Star's account!",
      "Congratulations John! When others trade at your port their",
      "credits will go into the port treasury for you to take out later!",
  };
  // Each search starts where the previous phrase was found, so the phrases must appear in this
  // order.
  size_t at = 0;
  for (const char* text : in_order) {
    size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << out;
    at = found;
  }
  PlayerRecord seller = h_.universe().Player(kSeller);
  // 1005 is the starting balance: 1005 + 600 for the port + 3000 left in its treasury.
  EXPECT_EQ(1005 + 600 + 3000, seller.Credits);
  EXPECT_EQ(0, seller.PortsOwned);
  PlayerRecord buyer = h_.universe().Player(kBuyer);
  // 1005 − 600 = 405.
  EXPECT_EQ(405, buyer.Credits);
  EXPECT_EQ(1, buyer.PortsOwned);
  EXPECT_EQ(500, buyer.TurnsLeft);  // buying costs no turn
  PortRecord port = h_.universe().Port(kPort);
  EXPECT_EQ(kBuyer, port.Owner);
  // The old treasury went to the seller, so the new owner starts from 0.
  EXPECT_EQ(0, port.Treasury);

  // Exactly one radio message records the sale, sent to the seller.
  RadioFile radio;
  radio.Open();
  ASSERT_EQ(1, radio.Count());
  RadioMessage m = radio.Read(1);
  EXPECT_EQ(kSeller, m.Recipient);
  EXPECT_EQ(-2, m.Sender);
  EXPECT_EQ(1, m.Counter);
  // The stored text is padded with trailing spaces; cutting after the last non-space gives the
  // sentence to compare.
  EXPECT_EQ("Star Lord bought your port \"Alpha Station\" in 3 for 600 credits", m.Text.substr(0, m.Text.find_last_not_of(' ') + 1));
}

TEST_F(OwnershipTest, BuyingAnUnownedPortTellsNobody) {
  // With no owner, the report shows the unowned banner and nobody is paid or told, though the
  // buyer still pays 600.
  std::string out = Buy("Y\r");
  EXPECT_NE(out.find("** UNOWNED PORT **"), std::string::npos);
  EXPECT_EQ(std::string::npos, out.find("You may buy it from"));
  EXPECT_EQ(std::string::npos, out.find("Credits transferred"));
  EXPECT_EQ(kBuyer, h_.universe().Port(kPort).Owner);
  EXPECT_EQ(405, h_.universe().Player(kBuyer).Credits);
  RadioFile radio;
  radio.Open();
  EXPECT_EQ(0, radio.Count());
}

TEST_F(OwnershipTest, PurchaseRefusals) {
  struct Case {
    int sector;
    int owner;
    double credits;
    const char* answers;
    const char* text;
  };
  // 599 is one short of the 600 price; the empty answer takes the [y/N] default of no; 4999999 is
  // one short of Earth's fixed 5000000.
  const Case cases[] = {
      {4, 0, 1005, "", "There's nothing there!"},
      {kPortSector, kBuyer, 1005, "", "You already OWN this port John!"},
      {kPortSector, 0, 599, "", "Come back when you can afford it!"},
      {kPortSector, kSeller, 1005, "N\r", "That's a shame.. it is a nice port!"},
      {kPortSector, 0, 1005, "\r", "That's a shame.. it is a nice port!"},
      {1, 0, 4999999, "", "This port is for sale for 5000000 credits. You have 4999999 credits."},
  };
  // The cases share one harness, so each pass first resets port 2's owner and 70 treasury, Earth's
  // owner and the buyer's sector and credits.
  for (const Case& c : cases) {
    SetPort(kPort, c.owner, 70);
    SetPort(1, 0, 0);
    SetPlayer(kBuyer, [&](PlayerRecord& p) {
      p.Sector = c.sector;
      p.Credits = c.credits;
    });
    std::string out = Buy(c.answers);
    EXPECT_NE(out.find(c.text), std::string::npos) << c.text << "\n" << out;
    EXPECT_EQ(c.owner, h_.universe().Port(kPort).Owner) << c.text;
    EXPECT_EQ(70, h_.universe().Port(kPort).Treasury) << c.text;
    EXPECT_EQ(0, h_.universe().Port(1).Owner) << c.text;
    // A refusal must leave the buyer's credits exactly as the case set them.
    EXPECT_EQ(c.credits, h_.universe().Player(kBuyer).Credits) << c.text;
  }
}

TEST_F(OwnershipTest, EarthCostsFiveMillionWhateverItsProduction) {
  // Earth is port 1 in sector 1; 6000000 − 5000000 leaves 1000000.
  SetPlayer(kBuyer, [](PlayerRecord& p) {
    p.Sector = 1;
    p.Credits = 6000000;
  });
  std::string out = Buy("Y\r");
  EXPECT_NE(out.find("This port is for sale for 5000000 credits."), std::string::npos) << out;
  EXPECT_EQ(kBuyer, h_.universe().Port(1).Owner);
  EXPECT_EQ(1000000, h_.universe().Player(kBuyer).Credits);
}

TEST_F(OwnershipTest, PriceIsTheSumOfTheRefreshedProductions) {
  // A default record's productions sum to 601.3, which gives 601; port 1 ignores them and costs
  // 5000000.
  PortRecord p;
  p.Production = {100.7, 200.2, 300.4};
  EXPECT_EQ(601, PortPriceToBuy(kPort, p));
  EXPECT_EQ(5000000, PortPriceToBuy(1, p));
  // A refresh that raises the production raises the price.
  PortRecord stocked = h_.universe().Port(kPort);
  stocked.Units = {2000, 0, 0};
  // One day older than now, so the refresh that Buy performs before quoting adds a day of
  // production.
  stocked.RefreshDay -= 1;
  h_.universe().PutPort(kPort, stocked);
  SetPlayer(kBuyer, [](PlayerRecord& p) { p.Credits = 10000; });
  // 10000 credits rule out the can't-afford refusal, and declining keeps the test to the quoted
  // price.
  std::string out = Buy("N\r");
  // 2100 units of ore after the day raise its production to 210: 210 + 200 + 300.
  EXPECT_NE(out.find("This port is for sale for 710 credits."), std::string::npos) << out;
}

TEST_F(OwnershipTest, CollectingEmptiesTheTreasuriesAndCorrectsThePortCount) {
  SetPort(kPort, kBuyer, 500);
  SetPort(3, kBuyer, 0);
  SetPort(4, kBuyer, 250);
  SetPort(1, kSeller, 9999);
  // 7 is deliberately wrong: the buyer owns ports 2, 3 and 4, and collecting recounts them to 3.
  // Earth is the seller's and must be skipped.
  SetPlayer(kBuyer, [](PlayerRecord& p) { p.PortsOwned = 7; });
  std::string out = Treasuries(true);
  // Only ports with credits get a Sector line, with a running total of 500 and then 500 + 250 =
  // 750; Beta Outpost is counted as barren but not listed.
  const char* in_order[] = {
      "Sending out armored cargo ships to ports with credits...",
      "Sector: 3     Alpha Station             Credits: 500        Total: 500",
      "Sector: 9     Gamma Depot               Credits: 250        Total: 750",
      "Total ports...: 3",
      "With credits..: 2",
      "Barren ports..: 1",
      "Total credits.: 750",
      "You collected a total of 750 credits.",
  };
  size_t at = 0;
  for (const char* text : in_order) {
    size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << out;
    at = found;
  }
  EXPECT_EQ(std::string::npos, out.find("Beta Outpost"));
  PlayerRecord p = h_.universe().Player(kBuyer);
  // 1005 + 750 = 1755.
  EXPECT_EQ(1755, p.Credits);
  EXPECT_EQ(3, p.PortsOwned);
  EXPECT_EQ(0, h_.universe().Port(kPort).Treasury);
  EXPECT_EQ(0, h_.universe().Port(4).Treasury);
  EXPECT_EQ(9999, h_.universe().Port(1).Treasury);  // someone else's
}

TEST_F(OwnershipTest, TheReportLeavesTheTreasuriesAlone) {
  SetPort(kPort, kBuyer, 500);
  SetPort(4, kBuyer, 250);
  SetPlayer(kBuyer, [](PlayerRecord& p) { p.PortsOwned = 2; });
  // The report prints the same listing and totals under a different header, and moves no credits.
  std::string out = Treasuries(false);
  EXPECT_NE(out.find("Checking galactic bank statement for ports with credits..."), std::string::npos) << out;
  EXPECT_NE(out.find("Gamma Depot               Credits: 250        Total: 750"), std::string::npos) << out;
  EXPECT_NE(out.find("Total credits.: 750"), std::string::npos);
  EXPECT_NE(out.find("You have 750 credits in your port accounts."), std::string::npos);
  EXPECT_EQ(500, h_.universe().Port(kPort).Treasury);
  EXPECT_EQ(250, h_.universe().Port(4).Treasury);
  // Still the starting 1005.
  EXPECT_EQ(1005, h_.universe().Player(kBuyer).Credits);
}

TEST_F(OwnershipTest, BarrenPortsAndNoPorts) {
  // Two owned ports with empty treasuries: counted, but neither gets a Sector line.
  SetPort(kPort, kBuyer, 0);
  SetPort(3, kBuyer, 0);
  SetPlayer(kBuyer, [](PlayerRecord& p) { p.PortsOwned = 2; });
  std::string out = Treasuries(true);
  EXPECT_EQ(std::string::npos, out.find("Sector:"));
  EXPECT_NE(out.find("With credits..: 0"), std::string::npos) << out;
  EXPECT_NE(out.find("Barren ports..: 2"), std::string::npos);
  EXPECT_NE(out.find("You collected a total of 0 credits."), std::string::npos);

  // Ports 2 and 3 are still recorded as his, yet a PortsOwned of 0 alone produces the refusal,
  // with no totals.
  SetPlayer(kBuyer, [](PlayerRecord& p) { p.PortsOwned = 0; });
  out = Treasuries(true);
  EXPECT_NE(out.find("You don't OWN any ports!!!"), std::string::npos);
  EXPECT_EQ(std::string::npos, out.find("Total ports"));
}

TEST_F(OwnershipTest, DollarAndBCommandsFromTheMainPrompt) {
  SetPort(kPort, kSeller, 0);
  SetPort(4, kBuyer, 250);
  // $ at the main prompt collects: port 4's 250 raises 1005 to 1255.
  SetPlayer(kBuyer, [](PlayerRecord& p) { p.PortsOwned = 1; });
  h_.PlayAs(kBuyer);
  h_.TypeAnswers("$\r");
  Next next = Next::kMainPrompt;
  h_.Run([&] { next = MainPrompt(h_.game()); });
  EXPECT_EQ(Next::kRedisplaySector, next);
  EXPECT_EQ(1255, h_.universe().Player(kBuyer).Credits);
  // B offers the port in the current sector, which belongs to the seller; N declines.
  h_.TypeAnswers("B\rN\r");
  h_.Run([&] { next = MainPrompt(h_.game()); });
  EXPECT_EQ(Next::kRedisplaySector, next);
  EXPECT_NE(h_.Output().find("You may buy it from Dark Star if you wish."), std::string::npos);
}

}  // namespace
}  // namespace kt
