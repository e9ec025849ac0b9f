#pragma once
// The warp network of a new universe: six slots per sector, each a one-way
// warp to the sector it names (0 = empty). Most warps are made as two
// entries, one in each sector.

#include <vector>

#include "init/single_random.h"
#include "init/universe_progress.h"

namespace kt {

constexpr int kUniverseSectors = 1000;
constexpr int kSlotsPerSector = 6;
// Wormholes, repair links and shortcuts use this slot; short warps the others.
constexpr int kLongWarpSlot = 6;

class WarpTable {
 public:
  WarpTable() : slots_((kUniverseSectors + 1) * kSlotsPerSector, 0) {}
  // Sector 0 is an always-empty row; slots are numbered 1 to 6.
  int& At(int sector, int slot) { return slots_[sector * kSlotsPerSector + slot - 1]; }
  int At(int sector, int slot) const { return slots_[sector * kSlotsPerSector + slot - 1]; }
  bool HasWarpTo(int sector, int destination) const;
  bool IsEmpty(int sector) const;

 private:
  std::vector<int> slots_;
};

// Sector 1 is linked both ways with sectors 2 to 7; sector k + 1 keeps its
// warp home in slot k.
void LinkSectorOne(WarpTable& warps);

// Draws the short warps (slots 1-5, 1 to 10 sectors up, down above sector
// 990) and the wormholes (slot 6, to a lower sector) until every sector from
// 2 on has at least one warp.
void DrawWarps(WarpTable& warps, SingleRandom& rnd, UniverseProgress& progress);

// Links every sector that has no way to sector 1 along its own warps to a
// random lower sector whose slot 6 is empty, in ascending order.
void RepairConnectivity(WarpTable& warps, SingleRandom& rnd, UniverseProgress& progress);

// One-way warps to sector 1 in the empty slot 6 of about six sectors; the
// first lies in sectors 8 to 8 + `first_span`, the next ones up to 300 apart.
void AddShortcuts(WarpTable& warps, SingleRandom& rnd, float first_span);

// The whole network, steps in the order above.
WarpTable BuildWarps(SingleRandom& rnd, UniverseProgress& progress, float first_shortcut_span);

}  // namespace kt
