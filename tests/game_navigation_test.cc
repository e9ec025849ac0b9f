/*
 * Tests course plotting, the avoid list, the autopilot, the nearest-port listing and the radio
 * message check. NavigationTest builds the map described below, puts ports in sectors 1, 5, 4 and
 * 3 and places Star Lord in sector 1. The radio tests queue messages with SendRadio, call
 * CheckRadio, then read the radio file's counters. In the tests, the first SendRadio argument
 * shows as the recipient and the second as the sender.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/play/navigation.h"
#include "game/teams/radio_check.h"
#include "gamedata/radio_file.h"
#include "game/teams/radio.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;

class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 1-2-3-4 in a line, 4-5, and 1-6-5.
    h_.universe().Link(1, {2, 6});
    h_.universe().Link(2, {3});
    h_.universe().Link(3, {4});
    h_.universe().Link(4, {5});
    h_.universe().Link(6, {5});
    h_.universe().AddPort(1, 1, "Earth", 1);
    // The name is stored as "zeta  PORT" and shown as "Zeta Port" in the listing.
    h_.universe().AddPort(2, 5, "zeta  PORT", 3);
    h_.universe().AddPort(3, 4, "Delta", 2);
    h_.universe().AddPort(4, 3, "Gamma", 1);
    h_.universe().AddPlayer(2, "Star Lord", 1);
    h_.PlayAs(2);
  }
  GameHarness h_;
};

TEST_F(NavigationTest, PathFinderShowsTheCourse) {
  // From 3 to 5 the course is 3-4-5: two hops, so two turns.
  h_.Type("3\r5\r");
  h_.Run([&] { PathFinder(h_.game()); });
  std::string out = h_.Output();
  EXPECT_NE(out.find("The shortest path from sector 3 to sector 5 is:"), std::string::npos);
  EXPECT_NE(out.find(" 3 - 4 - 5"), std::string::npos);
  EXPECT_NE(out.find("Course will take 2 turns."), std::string::npos);
}

TEST_F(NavigationTest, PathFinderRefusals) {
  const std::pair<std::string, const char*> cases[] = {
      {"3\r3\r", "Hey, look out the window dummy!"},
      {"0\r5\r", "Valid sector numbers are from 1 to 20!"},
      {"3\r21\r", "Valid sector numbers are from 1 to 20!"},
      {"3\r20\r", "*** You can't get there without going someplace you dont want to!"},
      // Numbers beyond any whole-number type: refused like any sector too high.
      {"3\r2147483649\r", "Valid sector numbers are from 1 to 20!"},
      {"1" + std::string(40, '0') + "\r5\r", "Valid sector numbers are from 1 to 20!"},
      {"3\r-" + std::string(41, '9') + "\r", "Valid sector numbers are from 1 to 20!"},
  };
  // Each case uses a new harness without the fixture's links, so sector 20 cannot be reached and 3
  // to 20 is refused.
  for (const auto& [keys, text] : cases) {
    GameHarness h;
    h.universe().AddPlayer(2, "Star Lord", 1);
    h.PlayAs(2);
    h.Type(keys);
    h.Run([&] { PathFinder(h.game()); });
    EXPECT_NE(h.Output().find(text), std::string::npos) << keys;
  }
}

TEST_F(NavigationTest, AvoidListSteersAndBlocksTheCourse) {
  // Slot 1 gets 6, slot 2 gets 5, and 0 ends the editing.
  h_.Type("1\r6\r" "2\r5\r" "0\r");
  h_.Run([&] { EditAvoidList(h_.game()); });
  EXPECT_EQ(6, h_.game().Avoid[0]);
  EXPECT_EQ(5, h_.game().Avoid[1]);
  EXPECT_NE(h_.Output().find(" 1] 6"), std::string::npos);

  h_.game().Avoid[1] = 0;
  // With 6 avoided, the course from 1 to 5 goes the long way through 2, 3 and 4; the start is not
  // part of the returned path.
  EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), h_.game().Map.ShortestPath(1, 5, &h_.game().Avoid));
  h_.game().Avoid[1] = 5;
  // With 5 also avoided, the destination itself is blocked, so no path is returned.
  EXPECT_FALSE(h_.game().Map.ShortestPath(1, 5, &h_.game().Avoid).has_value());
}

TEST_F(NavigationTest, AutopilotTypesTheCourseAheadOfStackedKeys) {
  h_.Type("4;Y;I\r");
  h_.Run([&] { Autopilot(h_.game()); });
  EXPECT_NE(h_.Output().find("Autopilot Engaged."), std::string::npos);
  EXPECT_EQ("1\rM\r 2\rM\r 3\rM\r 4\rI\r", h_.game().io.CommandStack);
}

TEST_F(NavigationTest, AutopilotNeedsATurnPerHop) {
  // The course 1-2-3-4 needs three turns: with 2 the autopilot refuses and stacks nothing, with 3
  // it stacks the course.
  for (int turns : {2, 3}) {
    GameHarness h;
    h.universe().Link(1, {2});
    h.universe().Link(2, {3});
    h.universe().Link(3, {4});
    PlayerRecord p = h.universe().AddPlayer(2, "Star Lord", 1);
    p.TurnsLeft = turns;
    h.universe().PutPlayer(2, p);
    h.PlayAs(2);
    h.Type("4\rY\r");
    h.Run([&] { Autopilot(h.game()); });
    std::string out = h.Output();
    bool refused = out.find("Not enough turns left to autopilot this course!") != std::string::npos;
    EXPECT_EQ(turns < 3, refused) << turns;
    EXPECT_EQ(turns < 3, h.game().io.CommandStack.empty()) << turns;
  }
}

TEST_F(NavigationTest, NearestPortsNearestFirstThenBySector) {
  h_.Run([&] { NearestPorts(h_.game()); });
  std::string out = h_.Output();
  // From sector 1, Earth is at distance 0. Sectors 3 and 5 are both two hops away, through 2 or 6,
  // and are listed by sector number. Delta in sector 4 is three hops away.
  testing::ExpectInOrder(out, {"Distance: 0", "Sector: 1    Selling: Equ, Port: Earth", "Distance: 2",
                               "Sector: 3    Selling: Equ, Port: Gamma", "Sector: 5    Selling: Ore, Port: Zeta Port",
                               "Distance: 3", "Sector: 4    Selling: Org, Port: Delta"});
  // Neither sector 2 nor sector 6 has a port, so no distance 1 heading appears.
  EXPECT_EQ(std::string::npos, out.find("Distance: 1"));
}

TEST(RadioCheck, LoginShowsBroadcastsAndUnreadMessagesAndCountsThemDown) {
  GameHarness h;
  h.universe().AddPlayer(2, "Star Lord", 1);
  h.universe().AddPlayer(3, "Dark Star", 1);
  h.PlayAs(2);
  // A -2 recipient shows as All, and a -1 sender further down shows as The Xannor.
  SendRadio(-2, 3, "Hello all");
  SendRadio(2, 3, "Just for you");
  SendRadio(2, 3, "Second line");
  SendRadio(3, 2, "To the other one");
  SendRadio(2, -1, "We are coming");
  h.Run([&] {
    CheckRadio(h.game(), 2, false);
    CheckRadio(h.game(), 2, false);
  });
  std::string out = h.Output();
  EXPECT_NE(out.find("Checking for Radio Messages."), std::string::npos);
  EXPECT_NE(out.find("Message to: All * From: Dark Star\r\nHello all"), std::string::npos);
  // Lines from one sender to one recipient share a heading.
  EXPECT_NE(out.find("Message to: Star Lord * From: Dark Star\r\nJust for you" + std::string(62, ' ') +
                     "\r\nSecond line"),
            std::string::npos);
  EXPECT_NE(out.find("Message to: Star Lord * From: The Xannor"), std::string::npos);
  // The message for Dark Star is never shown to Star Lord.
  EXPECT_EQ(std::string::npos, out.find("To the other one"));
  // The personal message is shown once, the broadcast again.
  EXPECT_EQ(out.find("Just for you"), out.rfind("Just for you"));
  EXPECT_NE(out.find("Hello all"), out.rfind("Hello all"));
  RadioFile f;
  f.Open();
  // After two checks, the broadcast in record 1 reads 26, the personal message in record 2 is
  // counted to 0, and Dark Star's message in record 4 is untouched at 1.
  EXPECT_EQ(26, f.Read(1).Counter);
  EXPECT_EQ(0, f.Read(2).Counter);
  EXPECT_EQ(1, f.Read(4).Counter);
}

TEST(RadioCheck, BroadcastIsShownFifteenTimes) {
  GameHarness h;
  h.universe().AddPlayer(2, "Star Lord", 1);
  h.PlayAs(2);
  SendRadio(-2, 2, "Fifteen");
  h.Run([&] {
    // Sixteen checks: the broadcast appears in fifteen, and the last finds nothing.
    for (int i = 0; i < 16; ++i) CheckRadio(h.game(), 2, false);
  });
  std::string out = h.Output();
  size_t shown = 0;
  for (size_t at = out.find("Fifteen"); at != std::string::npos; at = out.find("Fifteen", at + 1)) ++shown;
  EXPECT_EQ(15u, shown);
  EXPECT_NE(out.rfind("None Found."), std::string::npos);
}

TEST(RadioCheck, LogShowsSentAndReadMessagesWithoutCountingDown) {
  GameHarness h;
  h.universe().AddPlayer(2, "Star Lord", 1);
  h.universe().AddPlayer(3, "Dark Star", 1);
  h.PlayAs(2);
  SendRadio(3, 2, "Sent by me");
  RadioFile f;
  f.Open();
  // A counter of 0 marks a message already read; only the log shows it.
  f.Append({0, 2, 3, "Already read"});
  h.Run([&] { CheckRadio(h.game(), 2, true); });
  std::string out = h.Output();
  EXPECT_NE(out.find("Log of messages sent/recieved."), std::string::npos);
  EXPECT_NE(out.find("Sent by me"), std::string::npos);
  EXPECT_NE(out.find("Already read"), std::string::npos);
  // The log leaves counters alone: the sent message in record 1 keeps its 1.
  EXPECT_EQ(1, f.Read(1).Counter);
}

}  // namespace
}  // namespace kt
