#include "web/galaxy_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <tuple>

#include "web/site_files.h"

namespace kt {

namespace {

// Changing the layout's rules changes this, so old caches are recomputed.
constexpr const char* kCacheHeader = "Korvex Trader galaxy map layout 2";
// How much of a point's place on each axis comes from its rank among the
// others (the rest from the plain fit): a dense middle is spread over the
// whole drawing, where its labels have room.
constexpr double kRankShare = 0.7;
constexpr int kIterations = 300;

struct Edge {
  int a, b;
};

std::vector<Edge> WarpPairs(const StarMap& map) {
  std::vector<Edge> edges;
  const int n = map.Sectors();
  for (int s = 1; s <= n; ++s)
    for (int16_t w : map.Warps(s))
      if (w >= 1 && w <= n && w != s) edges.push_back({std::min<int>(s, w), std::max<int>(s, w)});
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return std::tie(x.a, x.b) < std::tie(y.a, y.b); });
  edges.erase(std::unique(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.a == y.a && x.b == y.b; }),
              edges.end());
  return edges;
}

}  // namespace

uint64_t WarpKey(const StarMap& map) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  mix(static_cast<uint64_t>(map.Sectors()));
  for (int s = 1; s <= map.Sectors(); ++s)
    for (int16_t w : map.Warps(s)) mix(static_cast<uint16_t>(w));
  return h;
}

std::vector<MapPoint> ComputeLayout(const StarMap& map) {
  const int n = map.Sectors();
  std::vector<MapPoint> p(static_cast<size_t>(n) + 1);
  if (n <= 0) return p;
  const double inner = kMapSize - 2 * kMapMargin;
  // Start from a snake through a square grid: sectors with near numbers,
  // which the warps mostly join, start near each other.
  const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(n))));
  const double step = inner / cols;
  for (int s = 1; s <= n; ++s) {
    int row = (s - 1) / cols, col = (s - 1) % cols;
    if (row % 2 == 1) col = cols - 1 - col;
    p[static_cast<size_t>(s)] = {kMapMargin + (col + 0.5) * step, kMapMargin + (row + 0.5) * step};
  }
  const std::vector<Edge> edges = WarpPairs(map);
  const double k = std::sqrt(inner * inner / n);  // the natural distance between sectors
  const double reach = 2 * k;                     // beyond this sectors no longer push
  const int cells = std::clamp(static_cast<int>(inner / reach), 1, 4096);
  const double cell_size = inner / cells;
  std::vector<std::vector<int>> grid(static_cast<size_t>(cells) * static_cast<size_t>(cells));
  std::vector<MapPoint> move(p.size());
  auto cell_of = [&](double v) {
    return std::clamp(static_cast<int>(std::floor((v - kMapMargin) / cell_size)), 0, cells - 1);
  };
  for (int it = 0; it < kIterations; ++it) {
    const double temperature = inner / 10 * (1.0 - static_cast<double>(it) / kIterations) + 0.5;
    for (auto& c : grid) c.clear();
    for (int s = 1; s <= n; ++s) {
      const MapPoint& q = p[static_cast<size_t>(s)];
      grid[static_cast<size_t>(cell_of(q.y) * cells + cell_of(q.x))].push_back(s);
    }
    std::fill(move.begin(), move.end(), MapPoint{});
    for (int s = 1; s <= n; ++s) {
      const MapPoint& q = p[static_cast<size_t>(s)];
      const int cx = cell_of(q.x), cy = cell_of(q.y);
      for (int gy = std::max(0, cy - 1); gy <= std::min(cells - 1, cy + 1); ++gy)
        for (int gx = std::max(0, cx - 1); gx <= std::min(cells - 1, cx + 1); ++gx)
          for (int t : grid[static_cast<size_t>(gy * cells + gx)]) {
            if (t == s) continue;
            double dx = q.x - p[static_cast<size_t>(t)].x, dy = q.y - p[static_cast<size_t>(t)].y;
            double d2 = dx * dx + dy * dy;
            if (d2 >= reach * reach) continue;
            if (d2 < 1e-6) {  // two sectors on one spot: part them by their numbers
              dx = s < t ? 0.01 : -0.01;
              dy = 0.01 * ((s + t) % 3 - 1);
              d2 = dx * dx + dy * dy;
            }
            const double f = k * k / d2;
            move[static_cast<size_t>(s)].x += dx * f;
            move[static_cast<size_t>(s)].y += dy * f;
          }
    }
    for (const Edge& e : edges) {
      MapPoint& a = p[static_cast<size_t>(e.a)];
      MapPoint& b = p[static_cast<size_t>(e.b)];
      const double dx = a.x - b.x, dy = a.y - b.y;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double f = d / k;
      move[static_cast<size_t>(e.a)].x -= dx * f;
      move[static_cast<size_t>(e.a)].y -= dy * f;
      move[static_cast<size_t>(e.b)].x += dx * f;
      move[static_cast<size_t>(e.b)].y += dy * f;
    }
    for (int s = 1; s <= n; ++s) {
      MapPoint& m = move[static_cast<size_t>(s)];
      const double len = std::sqrt(m.x * m.x + m.y * m.y);
      if (len <= 0) continue;
      const double scale = std::min(len, temperature) / len;
      MapPoint& q = p[static_cast<size_t>(s)];
      // Loosely held: the drawing is fitted to the area at the end, and a
      // hard edge would line sectors up along it.
      q.x = std::clamp(q.x + m.x * scale, -inner, 2 * inner);
      q.y = std::clamp(q.y + m.y * scale, -inner, 2 * inner);
    }
  }
  // Fill the drawing area, each axis on its own: the plain fit from edge
  // to edge, blended with the points' ranks, so that the sectors spread
  // over the whole frame and keep their order along both axes.
  for (double MapPoint::*axis : {&MapPoint::x, &MapPoint::y}) {
    std::vector<int> by_place(static_cast<size_t>(n));
    for (int s = 1; s <= n; ++s) by_place[static_cast<size_t>(s) - 1] = s;
    std::stable_sort(by_place.begin(), by_place.end(),
                     [&](int a, int b) { return p[static_cast<size_t>(a)].*axis < p[static_cast<size_t>(b)].*axis; });
    const double low = p[static_cast<size_t>(by_place.front())].*axis;
    const double span = std::max(p[static_cast<size_t>(by_place.back())].*axis - low, 1e-9);
    for (int rank = 0; rank < n; ++rank) {
      double& v = p[static_cast<size_t>(by_place[static_cast<size_t>(rank)])].*axis;
      const double plain = (v - low) / span;
      const double ranked = n > 1 ? static_cast<double>(rank) / (n - 1) : 0.5;
      v = kMapMargin + (kRankShare * ranked + (1 - kRankShare) * plain) * inner;
    }
  }
  return p;
}

std::string LayoutCacheText(uint64_t key, const std::vector<MapPoint>& points) {
  std::string text = std::string(kCacheHeader) + "\n";
  char line[64];
  std::snprintf(line, sizeof line, "%016llx %zu\n", static_cast<unsigned long long>(key),
                points.empty() ? size_t{0} : points.size() - 1);
  text += line;
  for (size_t s = 1; s < points.size(); ++s) {
    std::snprintf(line, sizeof line, "%.1f %.1f\n", points[s].x, points[s].y);
    text += line;
  }
  return text;
}

std::optional<std::vector<MapPoint>> ReadLayoutCache(const std::string& text, uint64_t key, int sectors) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kCacheHeader) return std::nullopt;
  char expected[64];
  std::snprintf(expected, sizeof expected, "%016llx %d", static_cast<unsigned long long>(key), sectors);
  if (!std::getline(in, line) || line != expected) return std::nullopt;
  std::vector<MapPoint> points(static_cast<size_t>(std::max(sectors, 0)) + 1);
  for (int s = 1; s <= sectors; ++s) {
    if (!std::getline(in, line)) return std::nullopt;
    const char* at = line.data();
    const char* end = line.data() + line.size();
    MapPoint q;
    auto [mid, e1] = std::from_chars(at, end, q.x);
    if (e1 != std::errc{} || mid == end || *mid != ' ') return std::nullopt;
    auto [last, e2] = std::from_chars(mid + 1, end, q.y);
    if (e2 != std::errc{} || last != end) return std::nullopt;
    auto inside = [](double v) { return std::isfinite(v) && v >= 0 && v <= kMapSize; };
    if (!inside(q.x) || !inside(q.y)) return std::nullopt;
    points[static_cast<size_t>(s)] = q;
  }
  if (std::getline(in, line)) return std::nullopt;
  return points;
}

std::vector<MapPoint> CachedLayout(const StarMap& map, const std::string& cache_path) {
  const uint64_t key = WarpKey(map);
  if (std::optional<std::string> text = ReadWholeFile(cache_path))
    if (auto points = ReadLayoutCache(*text, key, map.Sectors())) return *points;
  std::vector<MapPoint> points = ComputeLayout(map);
  ReplaceSiteFile(cache_path, LayoutCacheText(key, points));
  return points;
}

}  // namespace kt
