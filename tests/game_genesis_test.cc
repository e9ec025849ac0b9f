/*
 * Tests how the Genesis command refuses. Each case combines a required port count, the ports the
 * trader owns and a typed answer. The test checks which lines are shown and which are absent, and
 * that the command returns to the main prompt without ending the call. It also checks that no
 * handover file appears and that ktdata.dat stays byte for byte unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/planets/genesis.h"
#include "gamedata/handover_file.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;
using testing::Has;

// This player record is the trader in every case.
constexpr int kTrader = 2;

// G when the prophecy is not fulfilled: nothing is handed over, nothing is
// written, no turn is charged; the command returns to the main prompt.
TEST(GenesisTest, RefusalsShowTheirLinesAndChangeNothing) {
  const std::string kAlas = "Alas, today is not the day that the prophesy will be fullfilled.";
  // Each case sets the port requirement and the ports owned; for example, 300 needed and 10 owned
  // gives the lines saying the trader is 290 short.
  struct Case {
    int needed;
    int owned;
    std::string answer;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  } cases[] = {
      {300, 10, "Y\r",
       {"You are not up to the challenge. You must own 300 ports before you are powerful",
        "enough to initiate Genesis. You are 290 short of fulfilling the prophesy."},
       {"*FUNCTION DISABLED*", kAlas, "...and so it was written"}},
      {301, 400, "Y\r", {"*FUNCTION DISABLED*", kAlas}, {"You must own", "...and so it was written"}},
      {301, 0, "N\r", {"*FUNCTION DISABLED*", kAlas}, {"You must own"}},
      {200, 0, "N\r", {kAlas}, {"You must own", "short of", "DISABLED"}},
      {200, 0, "\r", {kAlas}, {"You must own", "short of", "DISABLED"}},
      {20, 0, "y\r", {"You must own 20 ports", "You are 20 short"}, {kAlas}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.needed) + " needed, " + std::to_string(c.owned) + " owned, answer " + c.answer);
    GameHarness h;
    PlayerRecord p = h.universe().AddPlayer(kTrader, "Star Lord", 1);
    p.PortsOwned = c.owned;
    h.universe().PutPlayer(kTrader, p);
    h.game().call.Config.GenesisPorts = c.needed;
    h.PlayAs(kTrader);
    // The whole data file is taken after setup, so any write made by Genesis shows up as a
    // difference.
    const std::string before = h.dir().Slurp("ktdata.dat");
    h.TypeAnswers(c.answer);
    Next next = Next::kArrive;
    // An empty optional means the call did not end; the lambda records which prompt the command
    // hands control to next.
    EXPECT_FALSE(h.Run([&] { next = Genesis(h.game()); }).has_value());
    EXPECT_EQ(Next::kMainPrompt, next);
    const std::string out = h.Output();
    testing::ExpectInOrder(out, {"It has been written that one day a Trader Baron will rise up",
                                 "and wipe the universe clean of the evil that infests it.",
                                 "Are you that Trader Star Lord [y/N]"});
    for (const std::string& text : c.shown) EXPECT_TRUE(Has(out, text)) << text << " in:\n" << out;
    for (const std::string& text : c.not_shown) EXPECT_FALSE(Has(out, text)) << text << " in:\n" << out;
    EXPECT_FALSE(h.dir().Exists(kHandOverFileName));
    EXPECT_EQ(before, h.dir().Slurp("ktdata.dat"));
  }
}

}  // namespace
}  // namespace kt
