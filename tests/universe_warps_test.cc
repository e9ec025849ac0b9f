/*
 * Unit tests of the warp-building steps: SingleRandom's single-precision draws,
 * RepairConnectivity, AddShortcuts and DrawWarps. Each test builds a WarpTable, gives sector 1 its
 * links with LinkSectorOne, and feeds scripted or seeded draws so that outcomes can be traced by
 * hand. Rows copies the table into the shape SectorsCutOffFromSectorOne reads.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "init/single_random.h"
#include "init/warp_table.h"
#include "tests/universe_checks.h"

namespace kt {
namespace {

using testing::RecordingProgress;

std::vector<std::array<int, 7>> Rows(const WarpTable& warps) {
  // There are 1001 rows, so sector numbers index directly; row 0 and slot 0 stay zero.
  std::vector<std::array<int, 7>> rows(1001);
  for (int s = 1; s <= 1000; ++s)
    for (int k = 1; k <= 6; ++k) rows[s][k] = warps.At(s, k);
  return rows;
}

// Chains sectors from..to both ways: slot 4 to the next, slot 5 to the previous.
void Chain(WarpTable& warps, int from, int to) {
  for (int s = from; s < to; ++s) {
    warps.At(s, 4) = s + 1;
    warps.At(s + 1, 5) = s;
  }
}

TEST(SingleRandom, RoundsDrawsToSinglePrecisionBelowOne) {
  ScriptedRandom source({0.1, 0.99999999, 1.0, 0.4});
  SingleRandom rnd(source);
  EXPECT_EQ(0.1f, rnd.Draw());
  const float near_one = rnd.Draw();
  EXPECT_LT(near_one, 1.0f) << "a draw rounded up to 1 stays below it";
  // A draw just below 1 scaled by 993 still gives 993 and never 994.
  EXPECT_EQ(993, static_cast<int>(near_one * 993.0) + 1);
  EXPECT_LT(rnd.Draw(), 1.0f);
  EXPECT_EQ(0.4f, rnd.Draw());
}

TEST(WarpRepair, LinksEachCutOffGroupOnceToALowerSector) {
  WarpTable warps;
  LinkSectorOne(warps);
  // LinkSectorOne joins sector 1 to sectors 2..7, so the chain from 7 reaches 499. Sectors
  // 500..1000 stay cut off, which is 501 sectors.
  Chain(warps, 7, 499);
  // 500 and 501 hold only a wormhole to each other; 502-1000 form a chain of their own.
  warps.At(500, 6) = 501;
  warps.At(501, 6) = 500;
  Chain(warps, 502, 1000);
  ASSERT_EQ(1000u - 499u, testing::SectorsCutOffFromSectorOne(Rows(warps)).size());

  // Partner draws for 500: itself, then sector 1 (slot 6 in use), then 11.
  // For 502: 252. RandomWhole(n) = floor(draw * n) + 1.
  ScriptedRandom source({0.998, 0.0, 0.021, 0.5});
  SingleRandom rnd(source);
  RecordingProgress progress;
  RepairConnectivity(warps, rnd, progress);

  EXPECT_EQ((std::vector<int>{500, 502}), progress.no_path) << "501 was found from 500 and is skipped";
  EXPECT_EQ((std::vector<std::pair<int, int>>{{500, 11}, {502, 252}}), progress.links);
  EXPECT_EQ(11, warps.At(500, 6));
  EXPECT_EQ(500, warps.At(11, 6));
  // The link fills slot 6 at both ends, 500 to 11 and 11 to 500, and leaves 501's slot as it was.
  EXPECT_EQ(500, warps.At(501, 6)) << "the old partner keeps its one-way warp";
  EXPECT_EQ(252, warps.At(502, 6));
  EXPECT_EQ(std::vector<int>{}, testing::SectorsCutOffFromSectorOne(Rows(warps)));
}

TEST(WarpRepair, ConnectedUniverseNeedsNoLink) {
  WarpTable warps;
  LinkSectorOne(warps);
  Chain(warps, 7, 1000);
  ScriptedRandom source;
  SingleRandom rnd(source);
  RecordingProgress progress;
  RepairConnectivity(warps, rnd, progress);
  EXPECT_TRUE(progress.no_path.empty());
  // With no cut-off sector there is no error report, but every sector from 2 to 1000 is still
  // verified.
  EXPECT_EQ(999u, progress.verified.size());
}

TEST(Shortcuts, FillOnlyEmptyLongWarpSlotsOneWay) {
  struct Case {
    float span;
    std::vector<int> expected;
  };
  // Every draw 0.5: x starts at span / 2 + 8 and grows by 150.
  for (const Case& c : {Case{200, {108, 408, 558, 708, 858}}, Case{100, {58, 208, 358, 508, 808, 958}}}) {
    SCOPED_TRACE(c.span);
    WarpTable warps;
    LinkSectorOne(warps);
    // With span 200 the walk from 108 lands on 258, and with span 100 the walk from 58 lands on
    // 658. So each case meets one filled slot that must stay as it is.
    warps.At(258, 6) = 17;  // a wormhole end
    warps.At(658, 6) = 40;
    ScriptedRandom source({0.5});
    SingleRandom rnd(source);
    AddShortcuts(warps, rnd, c.span);
    std::vector<int> shortcuts;
    for (int s = 8; s <= 1000; ++s)
      if (warps.At(s, 6) == 1) shortcuts.push_back(s);
    EXPECT_EQ(c.expected, shortcuts);
    EXPECT_EQ(17, warps.At(258, 6));
    EXPECT_EQ(40, warps.At(658, 6));
    // Shortcuts are one-way: sector 1's six slots keep the links LinkSectorOne gave, 2 through 7.
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(k + 1, warps.At(1, k)) << "sector 1 gets no warp back";
  }
}

TEST(DrawWarps, EverySectorGetsAWarpAndWormholesGoDown) {
  for (uint64_t seed : {21u, 22u, 23u}) {
    WarpTable warps;
    LinkSectorOne(warps);
    SeededRandom source(seed);
    SingleRandom rnd(source);
    RecordingProgress progress;
    DrawWarps(warps, rnd, progress);
    // Whatever the seed, every sector from 2 to 1000 ends with at least one warp.
    for (int s = 2; s <= 1000; ++s) EXPECT_FALSE(warps.IsEmpty(s)) << s;
    EXPECT_FALSE(progress.wormholes.empty());
    // Each reported wormhole goes from s down to a lower t and fills slot 6 at both ends.
    for (auto [s, t] : progress.wormholes) {
      EXPECT_LT(t, s);
      EXPECT_EQ(t, warps.At(s, 6));
      EXPECT_EQ(s, warps.At(t, 6));
    }
  }
}

}  // namespace
}  // namespace kt
