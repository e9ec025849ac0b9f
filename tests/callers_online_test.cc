// The list of callers in the game: its lines read back as written, damaged
// lines are no callers, and an entry counts only while its call holds its
// slot, so a call that ends without cleaning up (a killed node) is gone at once.
#include "gamedata/callers_online.h"

#include <gtest/gtest.h>

#include "gamedata/game_lock.h"
#include "gamedata/web_pages.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

CallerOnline Caller(int node, const std::string& alias, int record = 2) {
  CallerOnline c;
  c.Node = node;
  c.Record = record;
  c.Alias = alias;
  c.Since = {2026, 12, 13};
  c.SinceSeconds = 3600;
  return c;
}

TEST(CallersOnlineTest, LinesReadBackAndDamagedLinesAreNoCallers) {
  const CallerOnline ann = Caller(12, "Nova \xCE Star", 7);
  const std::string line = CallerLine(ann);
  EXPECT_EQ(line, " 12 20261213  3600    7 Nova \xCE Star" + std::string(43, ' ') + "\r\n");
  const auto back = ParseCallerLine(line);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->SameCall(ann));
  // Control characters never reach the file.
  EXPECT_EQ(CallerLine(Caller(1, "Bell\x07\x1B[2J")).substr(24, 8), "Bell[2J ");
  std::string blank = std::string(78, ' ') + "\r\n";
  for (const std::string& damaged : {blank, line.substr(0, 79), line.substr(0, 78) + "\n\n",
                                     "abc" + line.substr(3), line.substr(0, 4) + "20261399" + line.substr(12),
                                     line.substr(0, 13) + "99999" + line.substr(18)})
    EXPECT_FALSE(ParseCallerLine(damaged)) << damaged;

  FixedClock clock({2026, 12, 14}, 60 * 5 + 30);
  EXPECT_EQ(MinutesOn(ann, clock), (86400 - 3600 + 330) / 60);  // over midnight
  clock.Set({2026, 12, 13}, 0);
  EXPECT_EQ(MinutesOn(ann, clock), 0);  // a clock set back
}

TEST(CallersOnlineTest, AnEntryCountsOnlyWhileItsCallHoldsItsSlot) {
  ScopedTempDir dir;
  auto ann = GameLock::Enter(".", nullptr);
  auto bob = GameLock::Enter(".", nullptr);
  auto cy = GameLock::Enter(".", nullptr);
  ASSERT_TRUE(ann && bob && cy);
  ASSERT_TRUE(EnterCallersList(*ann, Caller(1, "Nova Star")));
  ASSERT_TRUE(EnterCallersList(*bob, Caller(2, "Dark Moon", 3)));
  EXPECT_NE(ann->ListSlot(), bob->ListSlot());
  auto names = [](const std::vector<CallerOnline>& list) {
    std::string all;
    for (const CallerOnline& c : list) all += c.Alias + ";";
    return all;
  };
  EXPECT_EQ(names(ReadCallersList(*cy)), "Nova Star;Dark Moon;");
  EXPECT_EQ(names(ReadCallersList(*ann)), "Nova Star;Dark Moon;");  // a call sees itself too

  // Bob's node dies: its line stays in the file, but its slot is free.
  bob->Release();
  EXPECT_NE(dir.Slurp(kCallersFileName).find("Dark Moon"), std::string::npos);
  EXPECT_EQ(names(ReadCallersList(*cy)), "Nova Star;");
  // Ann leaves in order; the next caller takes a free slot and writes over the dead line.
  LeaveCallersList(*ann);
  EXPECT_EQ(names(ReadCallersList(*cy)), "");
  ASSERT_TRUE(EnterCallersList(*cy, Caller(3, "Red Comet", 4)));
  EXPECT_EQ(names(ReadCallersList(*cy)), "Red Comet;");
  EXPECT_EQ(dir.Slurp(kCallersFileName).size(), 2u * kCallerLineSize);
}

TEST(CallersOnlineTest, ACallAddressIsAHostAndAPortOnly) {
  for (const char* good : {"bbs.example.org", "bbs.example.org:2323", "10.0.0.7:23", "my-bbs"})
    EXPECT_TRUE(ValidCallAddress(good)) << good;
  for (const char* bad : {"", ":23", "bbs:", "bbs:0", "bbs:65536", "bbs:023", "-bbs", "bbs org", "a\"b", "x<y",
                          "telnet://bbs", "bbs:23:24"})
    EXPECT_FALSE(ValidCallAddress(bad)) << bad;
}

}  // namespace
}  // namespace kt
