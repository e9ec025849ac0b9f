// The planet menu: the display and the growth behind it, every command,
// what moves between ship and planet, the thrusters, and the computer's
// planet report.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/computer/computer_reports.h"
#include "game/planets/landing.h"
#include "game/planets/planet.h"
#include "gamedata/text_file.h"
#include "tests/game_harness.h"
#include "tests/planet_fixture.h"

namespace kt {
namespace {

using testing::ExpectInOrder;
using testing::Has;
using testing::kHome;
using testing::kLastPlanet;
using testing::kPilot;
using testing::kRival;
using testing::Occurrences;

// Writing a planet stores its number fields byte for byte and keeps the
// name bytes past its length and the bytes of no field as they were.
TEST(PlanetRecordTest, WritingAPlanetKeepsEveryByteItDoesNotChange) {
  // The record's bytes are filled with a pattern first, so any byte the write touches without
  // cause shows up as a mismatch.
  testing::GameHarness h;
  const int rec = h.universe().config().PlanetRecord(2);
  PlanetRecord p;
  p.Name = "Terranova";
  p.NameLength = 5;  // renamed Terra over a longer name
  p.UpdateDay = 300;
  p.Production = {10, 20, 30};
  p.Stock = {100, 200, 300};
  p.Owner = 2;
  p.GroundForces = 7;
  p.Fighters = 9;
  Record before;
  // The index times 7 plus 3, cut to a byte by the cast, gives neighbouring bytes different
  // values.
  for (size_t i = 0; i < before.bytes.size(); ++i) before.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  EncodePlanet(p, before);
  h.universe().file().WriteRecord(rec, before);

  // Decoding stops at NameLength, so only "Terra" is read back while the rest of the longer name
  // stays in the bytes.
  PlanetRecord changed = DecodePlanet(before);
  EXPECT_EQ("Terra", changed.Name);
  changed.Production[0] = 1;
  changed.Bank = 5;
  // Only the first item's production and the bank change, so the expected record differs from
  // before only in the two four-byte fields set below.
  WritePlanet(h.game(), rec, changed);

  Record expected = before;
  const uint8_t one[4] = {0x00, 0x00, 0x00, 0x81};   // 1 as a single
  const uint8_t five[4] = {0x00, 0x00, 0x20, 0x83};  // 5 as a single
  for (size_t i = 0; i < 4; ++i) {
    expected.bytes[45 + i] = one[i];
    expected.bytes[117 + i] = five[i];
  }
  const Record after = h.universe().file().ReadRecord(rec);
  for (size_t i = 0; i < after.bytes.size(); ++i) EXPECT_EQ(expected.bytes[i], after.bytes[i]) << "byte " << i;
}

// Counted with Occurrences to tell whether the menu came back after a command.
constexpr char kMenuPrompt[] = "Planet command (?=help) [A] ?";

std::string Blanks(size_t n) { return std::string(n, ' '); }

class PlanetMenuTest : public testing::PlanetFixture {
 protected:
  // Every menu test starts with planet 2, Terra, owned by the pilot with 100 ground forces, in the
  // home sector.
  void SetUp() override { PutPlanet(2, Planet("Terra", kPilot, 100), kHome); }
  void ChangePlanet(int n, const std::function<void(PlanetRecord&)>& change) {
    PlanetRecord p = PlanetAt(n);
    change(p);
    PutPlanet(n, p, 0);
  }
  // Lands on Terra and types the menu answers; `leave` ends with L.
  std::string Menu(const std::string& answers, Next* next_out = nullptr, bool leave = true) {
    // With leave set, a last L closes the menu so Land returns. When next_out is given, it
    // receives Land's result for tests that leave by another command.
    h_.PlayAs(kPilot);
    h_.TypeAnswers(answers + (leave ? "L\r" : ""));
    Next next = Next::kMainPrompt;
    EXPECT_FALSE(h_.Run([&] { next = Land(h_.game()); }).has_value()) << answers;
    if (next_out) *next_out = next;
    return h_.Output();
  }

  // Ship and planet together, item by item (1-7) and ground forces.
  std::array<double, 8> Totals() {
    // Slots 0 to 5 sum items 1 to 6 of planet and ship, slot 6 sums bank and credits, and slot 7
    // sums ground forces. A transfer between the two must leave each slot unchanged.
    PlanetRecord p = PlanetAt(2);
    PlayerRecord s = Pilot();
    std::array<double, 8> t{};
    for (int item = 1; item <= 6; ++item) t[static_cast<size_t>(item - 1)] = PlanetStock(p, item) + ShipAmount(s, item);
    t[6] = p.Bank + s.Credits;
    t[7] = p.GroundForces + s.GroundForces;
    return t;
  }
};

TEST_F(PlanetMenuTest, TheDisplay) {
  std::string out = Menu("");
  // Fixture values: ore and equipment have production 1 and 10 stored, and there are 10 fighters
  // made at 1 a day. The last column is the ship's side: 25 fighters, 1 missile and 1005 credits.
  ExpectInOrder(out, {"Landing...", PadField(40, "Planet: Terra") + "Ground Forces: 100",
                      " Item       Prod.     Amount     in holds", " ====      =======  ==========  ===========",
                      "Ore......." + Blanks(6) + "1" + Blanks(10) + "10" + Blanks(12) + "0",
                      "Equipment." + Blanks(6) + "1" + Blanks(10) + "10" + Blanks(12) + "0",
                      "Fighters.." + Blanks(6) + "1" + Blanks(10) + "10" + Blanks(11) + "25",
                      "Missiles.." + Blanks(6) + "0" + Blanks(11) + "0" + Blanks(12) + "1",
                      "Credits..." + Blanks(6) + "0" + Blanks(11) + "0" + Blanks(9) + "1005",
                      "You have 10 free cargo holds.", kMenuPrompt});
}

TEST_F(PlanetMenuTest, UpdateByTheTimeElapsed) {
  struct Case {
    double days_ago, minute;  // of the last update
    double elapsed;           // what counts
  };
  // The update stamps minute 720 today, so minute 0 counts as half a day of 1440 minutes. Elapsed
  // time is capped at 10 days, and a stamp in the future, a day or a minute ahead, also counts as
  // 10.
  const Case cases[] = {
      {0, 720, 0}, {0, 0, 0.5}, {3, 720, 3}, {10, 720, 10}, {30, 720, 10}, {-1, 720, 10}, {0, 721, 10},
  };
  for (const Case& c : cases) {
    ChangePlanet(2, [&](PlanetRecord& p) {
      p.UpdateDay = Today() - c.days_ago;
      p.UpdateMinute = c.minute;
      p.Production = {100, 100, 100};
      p.Stock = {500, 0, 0};
      p.Fighters = p.Missiles = p.Mines = 0;
      p.Bank = 1000;
      p.GroundForces = 100;
    });
    h_.PlayAs(kPilot);
    // UpdatePlanet is run directly for the home sector, without landing, so only the growth is
    // tested.
    h_.Run([&] { UpdatePlanet(h_.game(), kHome); });
    PlanetRecord p = PlanetAt(2);
    const double e = c.elapsed;
    EXPECT_NEAR(500 + 100 * e, p.Stock[0], 0.01) << c.days_ago;
    EXPECT_NEAR(100 * e, p.Stock[1], 0.01) << c.days_ago;
    // Ore production becomes a tenth of the stock once the stock passes 1000. After 10 days 1500
    // is stored, giving 150; otherwise it stays at 100.
    EXPECT_NEAR(500 + 100 * e > 1000 ? (500 + 100 * e) / 10 : 100, p.Production[0], 0.01) << c.days_ago;
    EXPECT_EQ(100, p.Production[1]) << c.days_ago;
    EXPECT_NEAR(100 * e, p.Fighters, 0.01) << c.days_ago;  // 300 / 3 a day
    EXPECT_EQ(0, p.Missiles) << c.days_ago;                  // 300 / 1000: none
    // The bank earns 5% a day and ground forces grow 1%, each floored: 10 days take 1000 to 1500
    // and 100 to 110.
    EXPECT_EQ(std::floor(1000 + 1000 * e * 0.05), p.Bank) << c.days_ago;
    EXPECT_EQ(std::floor(100 + 100 * e * 0.01), p.GroundForces) << c.days_ago;
    EXPECT_EQ(Today(), p.UpdateDay);
    EXPECT_NEAR(720, p.UpdateMinute, 0.1);
  }
}

TEST_F(PlanetMenuTest, TakingOneItem) {
  ChangePlanet(2, [](PlanetRecord& p) { p.Stock = {50, 4, 10}; });
  struct Case {
    const char* answers;
    const char* shown;
    double ship_ore, ship_organics, ship_fighters;
  };
  // The pilot has 10 free holds, so a bare Enter offers the lesser of free holds and stock: 10 of
  // the 50 ore, or all 4 organics. Amounts above the free holds or the stock, or negative ones,
  // are refused, and a seven-digit or non-numeric answer moves nothing.
  const Case cases[] = {
      {"1\r7\r", "How much [ 10 ]? ", 7, 0, 25},
      {"1\r\r", "How much [ 10 ]? ", 10, 0, 25},  // empty: as much as the holds take
      {"2\r\r", "How much [ 4 ]? ", 0, 4, 25},    // or as much as there is
      {"4\r\r", "<Take Fighters)", 0, 0, 35},
      {"1\r11\r", "You can't take that much!", 0, 0, 25},
      {"1\r51\r", "They don't have that many.", 0, 0, 25},
      {"1\r-1\r", "They don't have that many.", 0, 0, 25},
      {"1\r1234567\r", "How much [ 10 ]? ", 0, 0, 25},  // too long an answer
      {"1\rLOTS\r", "How much [ 10 ]? ", 0, 0, 25},
      {"12\r3\r", "<Take Ore>", 3, 0, 25},  // found in the list at the 1
  };
  for (const Case& c : cases) {
    // Ship and planet are reset before each case so the results do not pile up.
    ChangePlayer(kPilot, [](PlayerRecord& p) { p.Cargo = {0, 0, 0}; p.Fighters = 25; });
    ChangePlanet(2, [](PlanetRecord& p) { p.Stock = {50, 4, 10}; p.Fighters = 10; });
    std::string out = Menu(c.answers);
    EXPECT_TRUE(Has(out, c.shown)) << c.answers << "\n" << out;
    EXPECT_EQ(c.ship_ore, Pilot().Cargo[0]) << c.answers;
    EXPECT_EQ(c.ship_organics, Pilot().Cargo[1]) << c.answers;
    EXPECT_EQ(c.ship_fighters, Pilot().Fighters) << c.answers;
    EXPECT_NEAR(50 - c.ship_ore, PlanetAt(2).Stock[0], 0.01) << c.answers;
    EXPECT_NEAR(4 - c.ship_organics, PlanetAt(2).Stock[1], 0.01) << c.answers;
    // The planet's 10 fighters and the ship's 25 make 35, so whatever the ship gained, the planet
    // lost.
    EXPECT_NEAR(35 - c.ship_fighters, PlanetAt(2).Fighters, 0.01) << c.answers;
  }
}

TEST_F(PlanetMenuTest, TakeAllFillsTheHoldsWithEquipmentFirst) {
  ChangePlanet(2, [](PlanetRecord& p) {
    p.Stock = {50, 3, 4};
    p.Fighters = 30;
    p.Missiles = 2;
    p.Mines = 1;
  });
  // A bare Enter takes the default A. Fighters, missiles and mines all come aboard, then the 10
  // free holds fill with all 4 equipment, all 3 organics and 3 of the 50 ore, in that order.
  std::string out = Menu("\r");
  ExpectInOrder(out, {"<Take all>", "Taking:", "Fighters.. 30", "Missiles.. 2", "Mines..... 1", "Equipment. 4",
                      "Organics.. 3", "Ore....... 3", kMenuPrompt});
  PlayerRecord s = Pilot();
  EXPECT_EQ(3, s.Cargo[0]);
  EXPECT_EQ(3, s.Cargo[1]);
  EXPECT_EQ(4, s.Cargo[2]);
  // The 25 aboard plus the planet's 30.
  EXPECT_EQ(55, s.Fighters);
  EXPECT_EQ(3, s.Missiles);
  EXPECT_EQ(1, s.Mines);
  PlanetRecord p = PlanetAt(2);
  EXPECT_NEAR(47, p.Stock[0], 0.01);
  EXPECT_NEAR(0, p.Stock[1], 0.01);
  EXPECT_NEAR(0, p.Fighters, 0.01);

  // With full holds only fighters, missiles and mines come aboard.
  out = Menu("A\r");
  // The first take emptied the mines, so 0 comes aboard; with no free holds, no cargo line is
  // shown.
  ExpectInOrder(out, {"Taking:", "Mines..... 0", kMenuPrompt});
  EXPECT_FALSE(Has(out, "Equipment. 0"));
  // The ore stays as the first take left it.
  EXPECT_EQ(3, Pilot().Cargo[0]);
}

TEST_F(PlanetMenuTest, GroundForces) {
  struct Case {
    const char* answers;
    const char* shown;
    double planet, ship;
    int owner;
  };
  // F sets how many units are on the planet out of the 120 that planet and ship hold together, and
  // the rest stay aboard. With 0 the planet is left with owner 0. Amounts beyond 0 to 120 are
  // refused, and an empty, non-numeric or oversized answer changes nothing.
  const Case cases[] = {
      {"F\r30\r", "Ground force strength now at 30 units!", 30, 90, kPilot},
      {"F\r120\r", "Ground force strength now at 120 units!", 120, 0, kPilot},
      {"F\r0\r", "How many ground force units do you want on the planet? 120 Available ->", 0, 120, 0},
      {"F\r121\r", "Insuficient forces!", 100, 20, kPilot},
      {"F\r-1\r", "Insuficient forces!", 100, 20, kPilot},
      {"F\r\r", "Available ->", 100, 20, kPilot},
      {"F\rNONE\r", "Available ->", 100, 20, kPilot},
      {"F\r1E30\r", "Available ->", 100, 20, kPilot},
  };
  for (const Case& c : cases) {
    ChangePlanet(2, [](PlanetRecord& p) { p.GroundForces = 100; p.Owner = kPilot; });
    ChangePlayer(kPilot, [](PlayerRecord& p) { p.GroundForces = 20; });
    std::string out = Menu(c.answers);
    EXPECT_TRUE(Has(out, c.shown)) << c.answers << "\n" << out;
    EXPECT_EQ(c.planet, std::floor(PlanetAt(2).GroundForces)) << c.answers;
    EXPECT_EQ(c.ship, Pilot().GroundForces) << c.answers;
    // Only the 0 case leaves the planet without an owner.
    EXPECT_EQ(c.owner, PlanetAt(2).Owner) << c.answers;
  }
}

TEST_F(PlanetMenuTest, TheBankHoldsTheBalanceAsked) {
  struct Case {
    const char* answers;
    const char* shown;
    double bank, credits;
  };
  // B sets the balance asked for out of the 2005 of bank and credits, and the rest goes to the
  // pilot: 700 leaves 1305. More than 2005 is refused, and so is a negative amount; an empty or
  // non-numeric answer changes nothing.
  const Case cases[] = {
      {"B\r700\r", "You have 700 credits on deposit at 5% interest. Have a nice day!", 700, 1305},
      {"B\r0\r", "Have a nice day!", 0, 2005},  // withdraws everything
      {"B\r2005\r", "You have 2005 credits on deposit", 2005, 0},
      {"B\r2006\r", "You don't have that many Credits!", 1000, 1005},
      {"B\r99999999999\r", "You don't have that many Credits!", 1000, 1005},
      {"B\r-5\r", "We are a SAVINGS not a LOAN institution!", 1000, 1005},
      {"B\r\r", "How many credits do you want in the account? 2005 Available ->", 1000, 1005},
      {"B\rALL\r", "Welcome to the intergalactic bank of Terra!", 1000, 1005},
  };
  for (const Case& c : cases) {
    ChangePlanet(2, [](PlanetRecord& p) { p.Bank = 1000; });
    ChangePlayer(kPilot, [](PlayerRecord& p) { p.Credits = 1005; });
    std::string out = Menu(c.answers);
    EXPECT_TRUE(Has(out, c.shown)) << c.answers << "\n" << out;
    EXPECT_EQ(c.bank, PlanetAt(2).Bank) << c.answers;
    EXPECT_EQ(c.credits, Pilot().Credits) << c.answers;
    // A zero balance must not print the deposit line.
    if (c.bank == 0) {
      EXPECT_FALSE(Has(out, "on deposit")) << c.answers;
    }
  }
}

TEST_F(PlanetMenuTest, CargoRaisesProductionAndTheReportAddsUp) {
  ChangePlanet(2, [](PlanetRecord& p) { p.Stock = {5, 5, 5}; });
  ChangePlayer(kPilot, [](PlayerRecord& p) { p.Cargo = {50, 0, 10}; });
  std::string out = Menu("T\rC\r");
  // Ore 55 stored: production 6 (+5); equipment 15: 2 (+1); organics 5 is
  // not more than ten days. The sum goes from 3 to 9: three fighters a day
  // instead of one.
  ExpectInOrder(out, {"<Transfer items to planet>", "[C] Cargo (Increases Productivity)", "-=>",
                      "Transferring cargo increased productivity by: ", " Ore: 5", " Equipment: 1", " Fighters: 2",
                      "Cargo transferred and productivity increased!", kMenuPrompt});
  EXPECT_FALSE(Has(out, " Organics:"));
  EXPECT_FALSE(Has(out, " Missiles:"));
  PlanetRecord p = PlanetAt(2);
  EXPECT_EQ(6, p.Production[0]);
  EXPECT_EQ(1, p.Production[1]);
  EXPECT_EQ(2, p.Production[2]);
  EXPECT_NEAR(55, p.Stock[0], 0.01);
  EXPECT_NEAR(15, p.Stock[2], 0.01);
  // The transfer empties all three cargo items from the ship.
  EXPECT_EQ(0, Pilot().Cargo[0] + Pilot().Cargo[1] + Pilot().Cargo[2]);

  // A second transfer with empty holds raises nothing and explains the ten-days rule.
  out = Menu("T\rC\r");
  ExpectInOrder(out, {"Transferring cargo increased productivity by: Nothing",
                      "To increase productivity, transfer cargo to the planet until the amount",
                      "stored in the wharehouses is 10 times or more the daily production.", "Cargo transferred!"});
}

// A minute of growth leaves productions a little above whole numbers: the
// transfer tells every rise it stores, as the display will show it, and
// raises nothing that was not transferred.
TEST_F(PlanetMenuTest, TheTransferTellsEveryRiseItStores) {
  // Minute 719 is one minute before the update's 720, so production ends slightly above 1. The 10
  // ore bring ore production to 3, shown as a rise of 2.
  ChangePlanet(2, [](PlanetRecord& p) { p.UpdateMinute = 719; });
  ChangePlayer(kPilot, [](PlayerRecord& p) { p.Cargo = {10, 0, 0}; });
  std::string out = Menu("T\rC\r");
  ExpectInOrder(out, {"Transferring cargo increased productivity by: ", " Ore: 2",
                      "Cargo transferred and productivity increased!"});
  EXPECT_FALSE(Has(out, " Organics:"));
  EXPECT_FALSE(Has(out, " Equipment:"));
  EXPECT_FALSE(Has(out, " Fighters:"));
  PlanetRecord p = PlanetAt(2);
  EXPECT_EQ(3, p.Production[0]);
  // Items that got no cargo keep only the minute's growth, which stays below 2.
  EXPECT_LT(p.Production[1], 2);
  EXPECT_LT(p.Production[2], 2);
}

TEST_F(PlanetMenuTest, TheIncreaseReportShowsTheWholeRise) {
  // With 30000 ore on a stock of 0, production becomes 30000 / 10 + 1 = 3001, a rise of 2001.
  ChangePlanet(2, [](PlanetRecord& p) { p.Production = {1000, 1000, 1000}; p.Stock = {0, 0, 0}; });
  ChangePlayer(kPilot, [](PlayerRecord& p) { p.Cargo = {30000, 0, 0}; p.Holds = 30000; });
  std::string out = Menu("T\rC\r");
  // The sum goes from 3000 to 5001: 667 more fighters, two more missiles and
  // one more mine a day.
  ExpectInOrder(out, {" Ore: 2001", " Fighters: 667", " Missiles: 2", " Mines: 1",
                      "Cargo transferred and productivity increased!"});
  EXPECT_EQ(3001, PlanetAt(2).Production[0]);
}

TEST_F(PlanetMenuTest, MissilesMinesAndFightersToThePlanet) {
  ChangePlayer(kPilot, [](PlayerRecord& p) { p.Missiles = 3; p.Mines = 4; p.Fighters = 25; });
  // S moves all the missiles, M all the mines, and F 10.5 fighters. After that, 26, which is more
  // than the 14.5 left, and -1 are both refused, and T followed by X makes no transfer.
  std::string out = Menu("T\rS\rT\rM\rT\rF\r10.5\rT\rF\r26\rT\rF\r-1\rT\rX\r");
  ExpectInOrder(out, {"Missiles Transferred!", "Mines Transferred!", "You have 25 fighters. Transfer how many -=>",
                      "Fighters Transferred!", "You have 14.5 fighters. Transfer how many -=>"});
  EXPECT_EQ(1, Occurrences(out, "Fighters Transferred!"));
  PlayerRecord s = Pilot();
  EXPECT_EQ(0, s.Missiles);
  EXPECT_EQ(0, s.Mines);
  EXPECT_EQ(14.5, s.Fighters);  // as typed, not rounded
  PlanetRecord p = PlanetAt(2);
  EXPECT_NEAR(3, p.Missiles, 0.01);
  EXPECT_NEAR(4, p.Mines, 0.01);
  EXPECT_NEAR(20.5, p.Fighters, 0.01);
}

TEST_F(PlanetMenuTest, EveryTransferConservesWhatItMoves) {
  ChangePlanet(2, [](PlanetRecord& p) {
    p.Stock = {40, 30, 20};
    p.Fighters = 15;
    p.Missiles = 2;
    p.Mines = 3;
    p.Bank = 500;
  });
  ChangePlayer(kPilot, [](PlayerRecord& p) { p.Cargo = {1, 2, 3}; p.GroundForces = 7; p.Mines = 2; });
  const std::array<double, 8> before = Totals();
  // A run of takes, transfers, ground-force moves and bank changes. Whatever each one moves or
  // refuses, Totals must match before and after, and no amount may go negative.
  Menu("1\r2\r3\r1\r5\r4\r9\rT\rC\rT\rS\rT\rM\rT\rF\r12\rF\r50\rF\r3\rB\r1200\rB\r10\r2\r99\r6\r\rA\r");
  const std::array<double, 8> after = Totals();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(before[i], after[i], 0.01) << "item " << i + 1;
  EXPECT_GE(Pilot().Credits, 0);
  for (int item = 1; item <= 6; ++item) {
    PlanetRecord p = PlanetAt(2);
    PlayerRecord s = Pilot();
    EXPECT_GE(PlanetStock(p, item), 0) << item;
    EXPECT_GE(ShipAmount(s, item), 0) << item;
  }
}

TEST_F(PlanetMenuTest, CommandsThatStayInTheMenu) {
  struct Case {
    const char* answers;
    const char* shown;
  };
  // Each case shows the prompt twice, on landing and after the command, before the closing L. AX
  // acts as A. The rename accepted with a bare Enter keeps "Home Sweet Home", which is checked
  // after the loop: 15 characters.
  const Case cases[] = {
      {"?\r", "<Help>"},
      {"?\r", "! - Use Planet Thrusters"},
      {"X\r", "Invalid command."},
      {"I\r", "[ Info ]"},
      {"S\r", "[ Sensors Activated ]"},
      {"Q\rN\r", "<Quit>"},
      {"D\r", "Ground Forces: 100"},
      {"AX\r", "<Take all>"},
      {"N\rhome  sweet home\r\r", "\"Home Sweet Home\" Is this OK? (Y/n) [Y] ?"},
  };
  for (const Case& c : cases) {
    Next next = Next::kMainPrompt;
    std::string out = Menu(c.answers, &next);
    EXPECT_TRUE(Has(out, c.shown)) << c.answers << "\n" << out;
    EXPECT_EQ(2, Occurrences(out, kMenuPrompt)) << c.answers;
    // Land still returns kArrive after the closing L.
    EXPECT_EQ(Next::kArrive, next) << c.answers;
  }
  EXPECT_EQ("Home Sweet Home", PlanetAt(2).Name);
  EXPECT_EQ(15, PlanetAt(2).NameLength);
}

TEST_F(PlanetMenuTest, Help) {
  std::string out = Menu("?\r");
  ExpectInOrder(out, {"<Help>", "1 - Take Ore", "2 - Take Organics", "3 - Take Equipment", "4 - Take Fighters",
                      "5 - Take Missiles", "6 - Take Mines", "A - Take <A>ll (Default)", "B - Planet's <B>ank",
                      "D - <D>isplay Planet", "F - Take/Leave Ground <F>orces", "L - <L>eave Planet",
                      "N - Re-<N>ame PLanet", "T - <T>ransfer Cargo to Planet", "! - Use Planet Thrusters", kMenuPrompt});
}

TEST_F(PlanetMenuTest, CommandsThatLeaveTheMenu) {
  struct Case {
    const char* answers;
    const char* shown;
    int sector_after;
  };
  // Without the closing L these leave after one prompt; only M moves the pilot, to sector 4.
  const Case cases[] = {
      {"L\r", kMenuPrompt, kHome},
      {"M\r4\r", "Move to which sector? ", 4},
      {"P\r", "There's nothing there!", kHome},
      {"C\r1\r", "<Computer deactivated>", kHome},
      {"R\r\r", "Send your robot sensor probe to what sector?", kHome},
  };
  for (const Case& c : cases) {
    Next next = Next::kMainPrompt;
    // The pilot is put back home before each case.
    ChangePlayer(kPilot, [](PlayerRecord& p) { p.Sector = kHome; });
    std::string out = Menu(c.answers, &next, false);
    EXPECT_TRUE(Has(out, c.shown)) << c.answers << "\n" << out;
    EXPECT_EQ(1, Occurrences(out, kMenuPrompt)) << c.answers;
    EXPECT_EQ(c.sector_after, Pilot().Sector) << c.answers;
  }
}

TEST_F(PlanetMenuTest, ThrustersMoveThePlanetAndThePlayerFollows) {
  h_.random().Push(0.5);  // no stress explosion, no black hole
  Next next = Next::kMainPrompt;
  std::string out = Menu("!\r4\r", &next, false);
  ExpectInOrder(out, {"Moving planets costs 10 turns.", "Warps lead to:", "Move planet to what sector? ",
                      "Terra moved! (Xannoron Movers, we move anyTHING, anyWHERE!)"});
  // The pilot arrives with the planet, so Land reports kArrive.
  EXPECT_EQ(Next::kArrive, next);
  EXPECT_EQ(0, h_.universe().Sector(kHome).Planet);
  EXPECT_EQ(2, h_.universe().Sector(4).Planet);
  EXPECT_EQ(4, Pilot().Sector);
  // The thrusters cost 10 turns, so 500 becomes 490.
  EXPECT_EQ(490, Pilot().TurnsLeft);
  ExpectPlanetsConsistent();
}

TEST_F(PlanetMenuTest, TheWandererGoesItsOwnWay) {
  // The Wanderer is the planet at home and planet 2 is cleared, so the pilot lands on it. Asked to
  // go to 4, it goes to sector 11 while the pilot goes to 4.
  PutPlanet(1, Planet("The Wanderer", 0, 0), kHome);
  PutPlanet(2, PlanetRecord{}, 0);
  h_.random().Push(0.5);  // no explosion; sector 11 (half of 20, plus one); no black hole
  Next next = Next::kMainPrompt;
  std::string out = Menu("!\r4\r", &next, false);
  EXPECT_TRUE(Has(out, "The Wanderer vanishes from your sensors!")) << out;
  EXPECT_EQ(Next::kArrive, next);
  EXPECT_EQ(0, h_.universe().Sector(kHome).Planet);
  EXPECT_EQ(0, h_.universe().Sector(4).Planet);
  EXPECT_EQ(1, h_.universe().Sector(11).Planet);
  EXPECT_EQ(4, Pilot().Sector);
  EXPECT_EQ(490, Pilot().TurnsLeft);
  ExpectPlanetsConsistent();
}

TEST_F(PlanetMenuTest, APlanetMovedOntoAnotherExplodes) {
  // Rock already holds sector 5, the target.
  PutPlanet(3, Planet("Rock", kRival, 5), 5);
  h_.random().Push(0.5);  // fighters lost: 13 of 25, then 7 of 13
  Next next = Next::kMainPrompt;
  std::string out = Menu("!\r5\r", &next, false);
  ExpectInOrder(out, {"There is already a planet in that sector!", "The stress was too much! PLANET Terra EXPLODED!",
                      "You lost 7 fighters in the explosion!"});
  EXPECT_EQ(Next::kArrive, next);
  EXPECT_TRUE(PlanetAt(2).IsFree());
  Record r = h_.universe().file().ReadRecord(h_.universe().config().PlanetRecord(2));
  // The freed record's first four bytes are zero.
  EXPECT_EQ(0, r.bytes[0] | r.bytes[1] | r.bytes[2] | r.bytes[3]);
  EXPECT_EQ(0, h_.universe().Sector(kHome).Planet);
  EXPECT_EQ(3, h_.universe().Sector(5).Planet);
  EXPECT_EQ(5, Pilot().Sector);
  // 25 fighters minus the 7 lost.
  EXPECT_EQ(18, Pilot().Fighters);
  EXPECT_EQ(499, Pilot().TurnsLeft);  // only the move itself
  auto news = ReadTextLines(kNewsFileName);
  ASSERT_TRUE(news.has_value());
  std::string lines;
  for (const std::string& line : *news) lines += line + "\n";
  // The news file tells both the explosion and the fighters lost.
  ExpectInOrder(lines, {"Planet Terra EXPLODED while being moved by Star Lord!!!", "Star Lord lost 7 fighters in the explosion!"});
  ExpectPlanetsConsistent();
}

TEST_F(PlanetMenuTest, ThrusterRefusalsKeepThePlanet) {
  struct Case {
    const char* answers;
    const char* shown;
    int planet;  // the planet in the sector
    double turns;
  };
  // 0, a bare Enter and 3, the home sector, keep the planet where it is. 7, a fraction and an
  // oversized number are not reachable targets. Moving the last planet, Xannoron, is refused, and
  // 9 turns are fewer than the 10 the move costs.
  const Case cases[] = {
      {"!\r0\r", "OK, we'll leave it here!", 2, 500},
      {"!\r\r", "OK, we'll leave it here!", 2, 500},
      {"!\r3\r", "OK, we'll leave it here!", 2, 500},
      {"!\r7\r", "You can't move it there from here!", 2, 500},
      {"!\r4.5\r", "You can't move it there from here!", 2, 500},
      {"!\r99999999999\r", "You can't move it there from here!", 2, 500},
      {"!\r4\r", "(Xannoron Movers, We're MOVEers not FIGHTers.)",
       kLastPlanet, 500},
      {"!\r", "Not enough turns left!", 2, 9},
  };
  for (const Case& c : cases) {
    ChangePlayer(kPilot, [&](PlayerRecord& p) { p.TurnsLeft = c.turns; });
    // Xannoron is put back as the last planet with sector 0, and SetSectorPlanet then chooses the
    // planet the pilot lands on.
    PutPlanet(kLastPlanet, Planet("Xannoron", 0, 0), 0);
    SetSectorPlanet(kHome, c.planet);
    Next next = Next::kMainPrompt;
    std::string out = Menu(c.answers, &next);
    EXPECT_TRUE(Has(out, c.shown)) << c.answers << "\n" << out;
    EXPECT_EQ(2, Occurrences(out, kMenuPrompt)) << c.answers;
    EXPECT_EQ(c.planet, h_.universe().Sector(kHome).Planet) << c.answers;
    // Sector 4 stays empty in every case.
    EXPECT_EQ(0, h_.universe().Sector(4).Planet) << c.answers;
    EXPECT_EQ(kHome, Pilot().Sector) << c.answers;
    EXPECT_EQ(c.turns, Pilot().TurnsLeft) << c.answers;
  }
}

TEST_F(PlanetMenuTest, PlanetReportFromTheComputer) {
  PutPlanet(3, Planet("Fort", kRival, 50), 7);
  PutPlanet(1, Planet("The Wanderer", 0, 0), 6);
  struct Case {
    const char* answers;
    const char* shown;
    double turns_after;
    double fighters_in_7;
  };
  // Sector 3, Terra's, is reported for free. 7 shows Fort for free while no fighters guard it, but
  // costs a turn and shows nothing when kRival's 10 do. 8 and 6, The Wanderer's, each cost a turn
  // and give no information. A number outside 1 to 20 or a bare Enter costs nothing.
  const Case cases[] = {
      {"3\r", "Planet: Terra", 500, 0},
      {"7\r", "Planet: Fort -*- Ground Forces: 50", 500, 0},
      {"7\r", "No information available.", 499, 10},  // guarded by the owner's fighters
      {"8\r", "No information available.", 499, 0},
      {"6\r", "No information available.", 499, 0},   // The Wanderer is never reported
      {"21\r0\r", "Valid sector numbers are from 1 to 20.", 500, 0},
      {"\r", "What sector number is the planet in? ", 500, 0},
  };
  for (const Case& c : cases) {
    ChangePlayer(kPilot, [](PlayerRecord& p) { p.TurnsLeft = 500; });
    // Sector 7's guard is set per case, always kRival's fighters.
    SectorRecord s = h_.universe().Sector(7);
    s.Fighters = c.fighters_in_7;
    s.FighterOwner = kRival;
    h_.universe().PutSector(7, s);
    h_.PlayAs(kPilot);
    h_.TypeAnswers(c.answers);
    EXPECT_FALSE(h_.Run([&] { PlanetReport(h_.game()); }).has_value());
    std::string out = h_.Output();
    EXPECT_TRUE(Has(out, c.shown)) << c.answers << "\n" << out;
    EXPECT_EQ(c.turns_after, Pilot().TurnsLeft) << c.answers;
  }
}

}  // namespace
}  // namespace kt
