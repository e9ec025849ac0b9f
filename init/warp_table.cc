/*
 * Builds the warp network of a new universe in a WarpTable, a flat array of six slots for each of
 * sectors 0 to 1000. BuildWarps runs four stages in a fixed order and announces each one to
 * `progress`. First sector 1 is wired to sectors 2 to 7. Then short warps and wormholes are drawn
 * at random, each sector that cannot reach sector 1 gets a slot-6 link, and one-way shortcuts to
 * sector 1 are scattered. Each stage writes into the same table: the repair stage walks the warps
 * drawn before it, and shortcuts take only slot-6 entries still empty.
 */
#include "init/warp_table.h"

#include <algorithm>

#include "gamedata/mbf.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {
// Chance that a slot gets a warp drawn at all, and the part of those drawn
// wormhole attempts that open one.
constexpr float kWarpChance = 0.4f;
// A draw below this ends a wormhole attempt with nothing, so each pass of TryWormhole's loop goes
// on only on a draw of 0.96 or more.
constexpr float kNoWormhole = 0.96f;
constexpr int kShortWarpReach = 10;
// Going down above this keeps s + d within the universe: sector 995 steps to one of 985 to 994
// instead of past 1000.
constexpr int kLastUpwardSector = kUniverseSectors - kShortWarpReach;  // 990
constexpr float kShortcutStart = 8;
constexpr float kShortcutSpacing = 300;
}  // namespace

bool WarpTable::HasWarpTo(int sector, int destination) const {
  for (int k = 1; k <= kSlotsPerSector; ++k)
    if (At(sector, k) == destination) return true;
  return false;
}

bool WarpTable::IsEmpty(int sector) const {
  for (int k = 1; k <= kSlotsPerSector; ++k)
    if (At(sector, k) != 0) return false;
  return true;
}

// For k = 3 this sets At(1, 3) = 4 and At(4, 3) = 1. Sector 7's way home therefore sits in slot 6,
// the long-warp slot, so a later wormhole cannot be drawn from sector 7.
void LinkSectorOne(WarpTable& warps) {
  for (int k = 1; k <= kSlotsPerSector; ++k) {
    warps.At(1, k) = k + 1;
    warps.At(k + 1, k) = 1;
  }
}

namespace {

// Makes a two-way warp in slot k of both sectors, or nothing; a failed attempt is not retried.
void TryShortWarp(WarpTable& warps, SingleRandom& rnd, int s, int k) {
  int d = RandomWhole(rnd, kShortWarpReach);
  if (s > kLastUpwardSector) d = -d;
  const int t = s + d;
  // The warp needs the same slot number free at both ends.
  if (warps.At(s, k) != 0 || warps.At(t, k) != 0) return;
  // Any existing warp between the two sectors, in any slot, cancels the attempt, so a pair is
  // never linked twice.
  if (warps.HasWarpTo(s, t) || warps.HasWarpTo(t, s)) return;
  warps.At(t, k) = s;
  warps.At(s, k) = t;
}

// Each loop pass first draws against kNoWormhole, so most calls return with nothing. Otherwise the
// partner t is drawn from RandomWhole(rnd, s), and a t equal to s is drawn again.
void TryWormhole(WarpTable& warps, SingleRandom& rnd, UniverseProgress& progress, int s) {
  if (warps.At(s, kLongWarpSlot) != 0) return;
  int t;
  do {
    if (rnd.Draw() < kNoWormhole) return;
    t = RandomWhole(rnd, s);
  } while (t == s);
  // Wormholes are two-way in slot 6, so the partner's slot 6 must be free as well.
  if (warps.At(t, kLongWarpSlot) > 0) return;
  progress.Wormhole(s, t);
  warps.At(t, kLongWarpSlot) = s;
  warps.At(s, kLongWarpSlot) = t;
}

}  // namespace

// Sector s advances only when it already holds a warp, whether drawn here or written in by a lower
// sector's short warp. An empty sector runs through all six slots again; sector 1 was filled by
// LinkSectorOne.
void DrawWarps(WarpTable& warps, SingleRandom& rnd, UniverseProgress& progress) {
  int s = 1;
  while (s <= kUniverseSectors) {
    for (int k = 1; k <= kSlotsPerSector; ++k) {
      if (rnd.Draw() > kWarpChance) continue;
      if (k < kLongWarpSlot)
        TryShortWarp(warps, rnd, s, k);
      else
        TryWormhole(warps, rnd, progress, s);
    }
    // A sector left without any warp is drawn again.
    if (s == 1 || !warps.IsEmpty(s)) ++s;
  }
}

// Checks sectors in ascending order. A sector found during any earlier search is skipped without a
// search of its own, and a sector whose search misses sector 1 gets a two-way slot-6 link to a
// random lower sector.
void RepairConnectivity(WarpTable& warps, SingleRandom& rnd, UniverseProgress& progress) {
  std::vector<char> reached(kUniverseSectors + 2, 0);
  std::vector<int> parent(kUniverseSectors + 2, 0);
  std::vector<int> queue(kUniverseSectors + 3, 0);
  for (int target = 2; target <= kUniverseSectors; ++target) {
    progress.Verifying(target);
    if (reached[target]) continue;

    // Breadth first along each sector's own slots, until sector 1 turns up.
    std::fill(parent.begin(), parent.end(), 0);
    // head and tail index the queue from 1; head == tail == 1 means only `target` is queued.
    int head = 1, tail = 1;
    queue[1] = target;
    // -1 marks the start, so the target is never queued again.
    parent[target] = -1;
    do {
      const int c = queue[head];
      for (int k = 1; k <= kSlotsPerSector; ++k) {
        const int n = warps.At(c, k);
        if (n != 0 && parent[n] == 0) {
          parent[n] = c;
          queue[++tail] = n;
          reached[n] = 1;
        }
      }
      ++head;
    } while (parent[1] == 0 && head <= tail);
    if (parent[1] != 0) continue;

    progress.NoPath(target);
    int r;
    do {
      // Redrawn until r is neither the target nor a sector whose slot 6 already holds a warp.
      r = RandomWhole(rnd, target);
    } while (r == target || warps.At(r, kLongWarpSlot) > 0);
    warps.At(r, kLongWarpSlot) = target;
    warps.At(target, kLongWarpSlot) = r;
    progress.Linked(target, r);
  }
}

// x advances by a random step of up to 300 until it passes the last sector. Each stop is rounded
// to a sector i, for example 8.5 to 8 under half-even rounding. Sector i gets a one-way warp to
// sector 1 only when its slot 6 is empty; sector 1 is left unchanged.
void AddShortcuts(WarpTable& warps, SingleRandom& rnd, float first_span) {
  float x = rnd.Draw() * first_span + kShortcutStart;
  while (x < kUniverseSectors) {
    const int i = ClampedInt(x, Rounding::kHalfEven);
    if (warps.At(i, kLongWarpSlot) == 0) warps.At(i, kLongWarpSlot) = 1;
    x = x + rnd.Draw() * kShortcutSpacing;
  }
}

WarpTable BuildWarps(SingleRandom& rnd, UniverseProgress& progress, float first_shortcut_span) {
  using Stage = UniverseProgress::Stage;
  WarpTable warps;
  progress.Begin(Stage::kWarps);
  LinkSectorOne(warps);
  progress.Begin(Stage::kWormholes);
  DrawWarps(warps, rnd, progress);
  progress.Begin(Stage::kVerifying);
  RepairConnectivity(warps, rnd, progress);
  progress.Begin(Stage::kShortcuts);
  AddShortcuts(warps, rnd, first_shortcut_span);
  return warps;
}

}  // namespace kt
