#include "game/play/star_map.h"

#include <algorithm>

#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/record_source.h"

namespace kt {

void StarMap::Load(const DataFile& file, const ConfigRecord& config) { Load(ReadOnlyFileRecords(file), config); }

void StarMap::Load(const RecordSource& file, const ConfigRecord& config) {
  sectors_ = std::clamp(config.Sectors(), 0, 32767);
  warps_.assign(static_cast<size_t>(sectors_) + 1, {});
  for (int s = 1; s <= sectors_; ++s) {
    Record r = file.ReadRecord(config.SectorRecord(s));
    for (int slot = 1; slot <= sector_field::kWarpSlots; ++slot) {
      int64_t w = RoundHalfEven(GetNumber(r, sector_field::WarpSlot(slot)));
      warps_[static_cast<size_t>(s)][static_cast<size_t>(slot - 1)] =
          static_cast<int16_t>(w >= 1 && w <= sectors_ ? w : 0);
    }
  }
  parent_.assign(static_cast<size_t>(sectors_) + 1, 0);
  queue_.assign(static_cast<size_t>(sectors_) + 1, 0);
}

std::optional<std::vector<int>> StarMap::ShortestPath(int start, int destination, const AvoidList* avoid) const {
  if (start == destination) return std::vector<int>{};
  auto in_range = [&](int s) { return s >= 1 && s <= sectors_; };
  if (!in_range(start) || !in_range(destination)) return std::nullopt;
  std::fill(parent_.begin(), parent_.end(), 0);
  parent_[0] = -1;  // the empty slot leads nowhere
  parent_[static_cast<size_t>(start)] = -1;
  if (avoid) {
    for (int s : *avoid) {
      if (s == 0) continue;
      if (s == start || s == destination) return std::nullopt;
      if (in_range(s)) parent_[static_cast<size_t>(s)] = static_cast<int16_t>(s);
    }
  }
  size_t head = 0, tail = 0;
  queue_[tail++] = static_cast<int16_t>(start);
  int16_t* const parent = parent_.data();
  int16_t* const queue = queue_.data();
  while (head < tail && parent[destination] == 0) {
    const int16_t c = queue[head++];
    // Without branches: whether a warp leads somewhere new is a coin toss
    // the processor cannot guess, so every warp is written to the queue's
    // end and the end moves on only for a sector seen for the first time.
    // A sector is marked before the next warp is looked at, so one named
    // twice is queued once.
    for (int16_t w : warps_[static_cast<size_t>(c)]) {
      const int16_t seen = parent[w];
      const bool fresh = seen == 0;
      parent[w] = fresh ? c : seen;
      queue[tail] = w;
      tail += fresh;
    }
  }
  if (parent_[static_cast<size_t>(destination)] == 0) return std::nullopt;
  std::vector<int> course;
  for (int x = destination; x != start; x = parent_[static_cast<size_t>(x)]) course.push_back(x);
  std::reverse(course.begin(), course.end());
  return course;
}

}  // namespace kt
