#include "game/play/star_map.h"

#include <gtest/gtest.h>

#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::FixtureUniverse;
using testing::ScopedTempDir;

class StarMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 1-2-3-4-5 in a line, a one-way shortcut 1->4, a side loop 2-6-5.
    u_.Link(1, {2});
    u_.Link(2, {3, 6});
    u_.Link(3, {4});
    u_.Link(4, {5});
    u_.Link(6, {5});
    SectorRecord s1 = u_.Sector(1);
    s1.Warps[5] = 4;
    u_.PutSector(1, s1);
    map_.Load(u_.file(), u_.config());
  }
  ScopedTempDir dir_;
  FixtureUniverse u_;
  StarMap map_;
};

TEST_F(StarMapTest, FindsTheShortestCourseFirstFoundInSlotOrder) {
  EXPECT_EQ((std::vector<int>{4, 5}), map_.ShortestPath(1, 5, nullptr));
  EXPECT_EQ((std::vector<int>{}), map_.ShortestPath(3, 3, nullptr));
  // The shortcut is one-way: back from 4 to 1 goes the long way.
  EXPECT_EQ((std::vector<int>{3, 2, 1}), map_.ShortestPath(4, 1, nullptr));
  // Two courses of two hops from 2 to 5 (via 3-4 is three); 6 is the only one.
  EXPECT_EQ((std::vector<int>{6, 5}), map_.ShortestPath(2, 5, nullptr));
}

TEST_F(StarMapTest, AvoidListDetoursOrFailsAtOnce) {
  AvoidList avoid{};
  avoid[3] = 4;
  EXPECT_EQ((std::vector<int>{2, 6, 5}), map_.ShortestPath(1, 5, &avoid));
  EXPECT_EQ((std::vector<int>{4, 5}), map_.ShortestPath(1, 5, nullptr));  // only when asked
  avoid[0] = 5;
  EXPECT_FALSE(map_.ShortestPath(1, 5, &avoid).has_value());
  avoid[0] = 6;
  avoid[3] = 3;
  EXPECT_EQ((std::vector<int>{4}), map_.ShortestPath(1, 4, &avoid));
  avoid[1] = 1;
  EXPECT_FALSE(map_.ShortestPath(1, 4, &avoid).has_value());  // the start is avoided
}

TEST_F(StarMapTest, UnreachableAndDamagedWarps) {
  EXPECT_FALSE(map_.ShortestPath(1, 20, nullptr).has_value());  // sector 20 has no warps in
  u_.SetWarps(7, {5000, -3, 8});                                 // out-of-range slots count as empty
  map_.Load(u_.file(), u_.config());
  EXPECT_EQ((std::vector<int>{8}), map_.ShortestPath(7, 8, nullptr));
  EXPECT_FALSE(map_.ShortestPath(0, 8, nullptr).has_value());
}

}  // namespace
}  // namespace kt
