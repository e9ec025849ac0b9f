#pragma once
// The in-memory star map of one call: every sector's six warp slots, loaded
// once, and the breadth-first shortest path over it.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/record_source.h"

namespace kt {

constexpr int kAvoidSlots = 9;
using AvoidList = std::array<int, kAvoidSlots>;  // sector numbers; 0 = empty slot

class StarMap {
 public:
  // Reads the warp slots of sectors 1..N; warps outside 1..N count as empty.
  void Load(const DataFile& file, const ConfigRecord& config);
  void Load(const RecordSource& records, const ConfigRecord& config);
  bool Loaded() const { return sectors_ > 0; }
  int Sectors() const { return sectors_; }
  const std::array<int16_t, 6>& Warps(int sector) const { return warps_[static_cast<size_t>(sector)]; }

  // The course from start to destination: the sectors after the start, in
  // order, ending with the destination (empty when start = destination).
  // Among equally short courses the first found in slot order wins. Sectors
  // of the avoid list are never entered; a list holding the start or the
  // destination fails at once. nullopt when no course exists.
  std::optional<std::vector<int>> ShortestPath(int start, int destination, const AvoidList* avoid) const;

 private:
  int sectors_ = 0;
  std::vector<std::array<int16_t, 6>> warps_;  // index 0 is the empty sector 0
  // Search tables reused by every search: parent per sector and the queue.
  mutable std::vector<int16_t> parent_;
  mutable std::vector<int16_t> queue_;
};

}  // namespace kt
