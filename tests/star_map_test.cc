#include "game/play/star_map.h"

#include <gtest/gtest.h>

#include <queue>
#include <random>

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

// The textbook search, slot by slot with a queue and a visited list, as the
// reference the map's own search must match course for course.
std::optional<std::vector<int>> ReferencePath(const StarMap& map, int start, int destination, const AvoidList& avoid) {
  if (start == destination) return std::vector<int>{};
  const int n = map.Sectors();
  std::vector<bool> closed(static_cast<size_t>(n) + 1, false);
  for (int s : avoid) {
    if (s == 0) continue;
    if (s == start || s == destination) return std::nullopt;
    closed[static_cast<size_t>(s)] = true;
  }
  std::vector<int> parent(static_cast<size_t>(n) + 1, 0);
  closed[static_cast<size_t>(start)] = true;
  std::queue<int> queue;
  queue.push(start);
  while (!queue.empty()) {
    const int c = queue.front();
    queue.pop();
    for (int w : map.Warps(c)) {
      if (w == 0 || closed[static_cast<size_t>(w)]) continue;
      closed[static_cast<size_t>(w)] = true;
      parent[static_cast<size_t>(w)] = c;
      queue.push(w);
    }
  }
  if (parent[static_cast<size_t>(destination)] == 0) return std::nullopt;
  std::vector<int> course;
  for (int x = destination; x != start; x = parent[static_cast<size_t>(x)]) course.insert(course.begin(), x);
  return course;
}

TEST(StarMapSearchTest, EveryCourseMatchesTheTextbookSearchOnARandomMap) {
  ScopedTempDir dir;
  testing::UniverseSize size;
  size.sectors = 90;
  FixtureUniverse u(size);
  // Warps drawn over 0..90: empty slots, a sector named twice in one list,
  // one-way warps and sectors nobody reaches all turn up.
  std::mt19937 draw(2026);
  for (int s = 1; s <= size.sectors; ++s) {
    SectorRecord rec = u.Sector(s);
    for (auto& w : rec.Warps) w = static_cast<int>(draw() % (draw() % 3 == 0 ? 12 : 91));
    u.PutSector(s, rec);
  }
  StarMap map;
  map.Load(u.file(), u.config());
  for (int from = 1; from <= size.sectors; ++from) {
    for (int to = 1; to <= size.sectors; ++to) {
      AvoidList avoid{};
      if ((from + to) % 4 == 0)
        for (int i = 0; i < 3; ++i) avoid[static_cast<size_t>(i)] = static_cast<int>(draw() % 91);
      ASSERT_EQ(ReferencePath(map, from, to, avoid), map.ShortestPath(from, to, &avoid))
          << "from " << from << " to " << to;
    }
  }
}

}  // namespace
}  // namespace kt
