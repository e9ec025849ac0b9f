#pragma once
// Where each sector is drawn on the galaxy map: a force-directed layout of
// the warp graph (warps pull, sectors push apart), computed once per
// universe and kept in a small cache file keyed by the warps.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/play/star_map.h"

namespace kt {

struct MapPoint {
  double x = 0, y = 0;
};

// The drawing area: points lie within kMapMargin of its edges.
constexpr double kMapSize = 1000;
constexpr double kMapMargin = 20;

// A key of the warp graph: equal warps give equal keys.
uint64_t WarpKey(const StarMap& map);

// Points of sectors 1..N at index 1..N (index 0 unused); the same warps
// always give the same points.
std::vector<MapPoint> ComputeLayout(const StarMap& map);

// The cache file's text for a layout, and the layout read back from it;
// nullopt when the text is for other warps or is damaged in any way.
std::string LayoutCacheText(uint64_t key, const std::vector<MapPoint>& points);
std::optional<std::vector<MapPoint>> ReadLayoutCache(const std::string& text, uint64_t key, int sectors);

// The layout for `map`: from the cache file at `cache_path` when it holds
// this universe's, else computed and the cache file replaced.
std::vector<MapPoint> CachedLayout(const StarMap& map, const std::string& cache_path);

}  // namespace kt
