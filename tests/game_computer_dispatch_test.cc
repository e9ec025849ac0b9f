// The ship's computer: its prompt's dispatch on one or two characters, the
// items that leave it, and the way in from the main prompt.

#include <gtest/gtest.h>

#include "game/computer/computer.h"
#include "game/main_loop.h"
#include "gamedata/text.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;
using testing::Has;

class ComputerTest : public ::testing::Test {
 protected:
  // Sector 1 links to 2 and 3, and sector 2 to 4, so the autopilot's course from 1 to 4 goes
  // through 2. Earth's port shares sector 1 with the player.
  void SetUp() override {
    h_.universe().Link(1, {2, 3});
    h_.universe().Link(2, {4});
    h_.universe().AddPort(1, 1, "Earth", 1);
    h_.universe().AddPlayer(2, "Star Lord", 1);
    h_.PlayAs(2);
  }
  // Runs the computer; `left` tells whether an item left it.
  std::string Run(const std::string& answers, Next& next, bool& left) {
    h_.TypeAnswers(answers);
    // Run returns a value only when the session itself ended, for instance by inactivity once the
    // typed answers run out. An empty result means Computer returned on its own.
    left = !h_.Run([&] { next = Computer(h_.game()); }).has_value();
    return h_.Output();
  }
  GameHarness h_;
};

TEST_F(ComputerTest, DispatchOnTheFirstTwoCharacters) {
  // Each answer is followed by 1, which exits. Every item here must therefore come back to the
  // computer prompt rather than leave it, and $ and 12 simply prompt again.
  const std::pair<const char*, const char*> cases[] = {
      {"10\r\r", "Enter start for path search? "},
      {"11\r", "Searching; NONE found!"},
      {"13\r", "Scanning..."},
      {"14\r", "Scanning Starmap Database..."},
      {"15\r0\r", "You may set the autopilot to avoid up to 9 sectors"},
      {"2\r\r", "Enter sector number port is in -=> "},
      {"23\r\r", "Enter sector number port is in -=> "},
      {"3\r\r", "What sector do you want to go to? "},
      {"4\rO\r", "Enter 'O' to see OLD scoreboard or press [ENTER] for UPDATED one. -=>"},
      {"5\r\r", "Warming up sub-space radio."},
      {"6\r", "Log of messages sent/recieved."},
      {"7\r\r\r\r", "Port Reports..."},
      {"8\r", "Cntl-X to Stop"},
      {"?\r", " Computer commands:"},
      {"\r", "15) Set Autopilot Sector(s) to Avoid"},
      {"C\r", "Don't BREAK the 'ON' button!\n\r\r\n<Computer activated>"},
      {"I\r", "[ Info ]"},
      {"S\r", "[ Sensors Activated ]"},
      {"Q\rN\r", "<Quit>"},
      {"$\r", "Computer command (?=help)? "},
      {"12\r", "Computer command (?=help)? "},
  };
  for (auto [answer, text] : cases) {
    Next next = Next::kMainPrompt;
    bool left = false;
    std::string out = Run(std::string(answer) + "1\r", next, left);
    EXPECT_TRUE(left) << answer;
    EXPECT_EQ(Next::kArrive, next) << answer;
    EXPECT_TRUE(Has(out, text)) << answer;
    EXPECT_FALSE(Has(out, "Does not compute")) << answer;
    EXPECT_TRUE(Has(out, "<Computer deactivated>")) << answer;
  }
}

TEST_F(ComputerTest, UnknownItemsDoNotCompute) {
  // 9 and L wait for the planets.
  for (const char* answer : {"X", "16", "1X", "IX", "MO", "9", "L", "60", "0"}) {
    Next next = Next::kMainPrompt;
    bool left = false;
    // The trailing 1 must still exit after the refusal, so an unknown item keeps the computer
    // running.
    std::string out = Run(std::string(answer) + "\r1\r", next, left);
    EXPECT_TRUE(Has(out, "Does not compute")) << answer;
    EXPECT_TRUE(left) << answer;
  }
}

TEST_F(ComputerTest, MissilesAndRobotsLeaveTheComputer) {
  // These two leave the computer without the closing 1 after an empty sector answer, returning to
  // the sector display.
  const std::pair<const char*, const char*> cases[] = {
      {"!\r\r", "Send your cruise missile to what sector?"},
      {"R\r\r", "Send your robot sensor probe to what sector?"},
  };
  for (auto [answers, text] : cases) {
    Next next = Next::kMainPrompt;
    bool left = false;
    std::string out = Run(answers, next, left);
    EXPECT_TRUE(Has(out, text)) << answers;
    EXPECT_TRUE(left) << answers;
    EXPECT_EQ(Next::kRedisplaySector, next) << answers;
  }
}

TEST_F(ComputerTest, MenuInTwoColumns) {
  Next next;
  bool left;
  std::string out = Run("?\r1\r", next, left);
  // PadField pads the left item to 40 columns; item 15 has no partner and ends its line alone.
  EXPECT_TRUE(Has(out, PadField(40, " 1) Exit Computer") + " 2) Port Report\n\r"));
  EXPECT_TRUE(Has(out, PadField(40, "13) Planet Finder (Yours)") + "14) Find Nearest Ports\n\r" +
                           "15) Set Autopilot Sector(s) to Avoid\n\r"));
}

TEST_F(ComputerTest, MoveAndDockLeaveTheComputer) {
  Next next = Next::kMainPrompt;
  bool left = false;
  // M moves to adjacent sector 2 and leaves at once with kArrive.
  std::string out = Run("M\r2\r", next, left);
  EXPECT_TRUE(left);
  EXPECT_EQ(Next::kArrive, next);
  EXPECT_EQ(2, h_.universe().Player(2).Sector);

  h_.PlayAs(2);
  // Sector 2 has no port, so the dock is refused but still leaves the computer.
  out = Run("P\r", next, left);
  EXPECT_TRUE(left);
  EXPECT_TRUE(Has(out, "There's nothing there!"));
}

TEST_F(ComputerTest, FromTheMainPromptAndBackWithTheAutopilot) {
  // The autopilot's course starts with 1, which leaves the computer.
  h_.TypeAnswers("C\r3\r4\rY\r");
  // The loop runs until the typed answers run out, which ends the session for inactivity.
  std::optional<EndReason> end = h_.Run([&] { RunMainLoop(h_.game(), Next::kMainPrompt); });
  EXPECT_EQ(EndReason::kInactivity, end);
  std::string out = h_.Output();
  EXPECT_TRUE(Has(out, "<Computer activated>"));
  EXPECT_TRUE(Has(out, "Autopilot Engaged."));
  EXPECT_TRUE(Has(out, "<Computer deactivated>"));
  EXPECT_EQ(4, h_.universe().Player(2).Sector);
  // Two moves, 1 to 2 to 4, cost two of the 500 turns.
  EXPECT_EQ(498, h_.universe().Player(2).TurnsLeft);
}

}  // namespace
}  // namespace kt
