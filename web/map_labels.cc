#include "web/map_labels.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kt {

namespace {

// Where the labels are shown: on a wide screen and on a phone (the style
// sheet's narrow layout), at zoom 1, 2 and 4, with the label size of each,
// in map units (the map is kMapSize units across at any zoom).
struct View {
  const char* Class;
  bool Narrow;
  int Zoom;
  double FontSize;
};
constexpr View kViews[] = {
    {"w1", false, 1, 13}, {"w2", false, 2, 7},  {"w4", false, 4, 4},
    {"n1", true, 1, 32},  {"n2", true, 2, 16}, {"n4", true, 4, 8.5},
};
constexpr const char* kNarrowScreen = "(max-width: 40rem)";

// A label's box, from above: a bold digit of the fonts a browser picks is at
// most 0.7 em wide, a line 1.2 em high; the text starts 0.2 em clear of the
// sector's marks.
constexpr double kCharWidthEm = 0.72;
constexpr double kLineHeightEm = 1.25;
constexpr double kGapEm = 0.2;
constexpr double kSpacingEm = 0.1;  // between two labels

struct Box {
  double x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The boxes placed so far, found by the squares of a grid over the drawing
// they cover, so that a new box is compared with its neighbours only. Each
// square's boxes are a chain through one array (no list per square).
class PlacedBoxes {
 public:
  bool Overlaps(const Box& box) const {
    bool found = false;
    ForCells(box, [&](size_t cell) {
      for (int link = head_[cell]; link >= 0 && !found; link = links_[static_cast<size_t>(link)].next)
        found = boxes_[links_[static_cast<size_t>(link)].box].Overlaps(box);
    });
    return found;
  }
  void Add(const Box& box) {
    boxes_.push_back(box);
    ForCells(box, [&](size_t cell) {
      links_.push_back({boxes_.size() - 1, head_[cell]});
      head_[cell] = static_cast<int>(links_.size() - 1);
    });
  }
  // Empty again, keeping the room the boxes took (the next view's are as many).
  void Clear() {
    boxes_.clear();
    links_.clear();
    head_.fill(-1);
  }

 private:
  static constexpr int kCells = 40;  // per side
  template <typename F>
  void ForCells(const Box& box, F f) const {
    auto cell = [](double v) { return std::clamp(static_cast<int>(v / kMapSize * kCells), 0, kCells - 1); };
    for (int y = cell(box.y0); y <= cell(box.y1); ++y)
      for (int x = cell(box.x0); x <= cell(box.x1); ++x) f(static_cast<size_t>(y * kCells + x));
  }
  struct Link {
    size_t box;
    int next;  // the square's next link, or -1
  };
  std::vector<Box> boxes_;
  std::vector<Link> links_;
  std::array<int, kCells * kCells> head_ = MakeEmptyHeads();
  static std::array<int, kCells * kCells> MakeEmptyHeads() {
    std::array<int, kCells * kCells> heads;
    heads.fill(-1);
    return heads;
  }
};

Box BoxOf(const MapLabel& label, double font) {
  const double width = static_cast<double>(label.Text.size()) * kCharWidthEm * font;
  const double height = kLineHeightEm * font;
  const double from = label.Clear + kGapEm * font;
  const double x0 = label.Left ? label.At.x - from - width : label.At.x + from;
  const double pad = kSpacingEm * font / 2;
  return {x0 - pad, label.At.y - height / 2 - pad, x0 + width + pad, label.At.y + height / 2 + pad};
}

}  // namespace

std::vector<std::string> PlaceMapLabels(const std::vector<MapLabel>& labels) {
  std::vector<std::string> classes(labels.size());
  std::vector<size_t> order(labels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return labels[a].Priority < labels[b].Priority; });
  PlacedBoxes placed;
  for (const bool narrow : {false, true}) {
    std::vector<bool> shown_before(labels.size(), false);
    for (const View& view : kViews) {
      if (view.Narrow != narrow) continue;
      // What the zoom below showed stays, in its place; then the rest.
      std::vector<size_t> tries;
      for (size_t i : order)
        if (shown_before[i]) tries.push_back(i);
      for (size_t i : order)
        if (!shown_before[i] && (view.Zoom > 1 || labels[i].Landmark)) tries.push_back(i);
      placed.Clear();
      std::vector<bool> shown(labels.size(), false);
      for (size_t i : tries) {
        const Box box = BoxOf(labels[i], view.FontSize);
        if (box.x0 < 0 || box.y0 < 0 || box.x1 > kMapSize || box.y1 > kMapSize || placed.Overlaps(box)) continue;
        placed.Add(box);
        shown[i] = true;
        if (!classes[i].empty()) classes[i] += ' ';
        classes[i] += view.Class;
      }
      shown_before = shown;
    }
  }
  return classes;
}

std::string MapLabelStyle() {
  auto size = [](double font) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", font);
    return std::string(text) + "px";
  };
  auto zoomed = [](int zoom) { return zoom == 1 ? std::string() : "#z" + std::to_string(zoom) + ":checked ~ "; };
  std::string wide, narrow;
  for (const View& view : kViews) {
    const std::string at = zoomed(view.Zoom) + ".map text";
    if (!view.Narrow) {
      wide += at + " { display: none; font-size: " + size(view.FontSize) + "; }\n";
      wide += at + "." + view.Class + " { display: inline; }\n";
    } else {
      // The wide screen's class of the same zoom is hidden first.
      narrow += "  " + at + ", " + at + ".w" + std::to_string(view.Zoom) + " { display: none; font-size: " +
                size(view.FontSize) + "; }\n";
      narrow += "  " + at + "." + view.Class + " { display: inline; }\n";
    }
  }
  return "/* The map's labels: each shown only where it overlaps no other. */\n" + wide + "@media " + kNarrowScreen +
         " {\n" + narrow + "}\n";
}

}  // namespace kt
