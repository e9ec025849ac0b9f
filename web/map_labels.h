#pragma once
// The sector numbers of the galaxy map: at each zoom, and on a phone and a
// wider screen, which of them are shown, so that no two shown labels ever
// overlap. The sectors a visitor looks for (landmarks) are placed first,
// the others only on zoom, as room allows; a label shown at one zoom keeps
// its place at the next. The style sheet's label sizes come from here too.

#include <string>
#include <vector>

#include "web/galaxy_layout.h"

namespace kt {

// One sector's label: its text, drawn beside the sector's marks on the side
// towards the middle of the map (`Left`: it ends left of the sector).
struct MapLabel {
  std::string Text;
  MapPoint At;          // the sector
  double Clear = 0;     // how far the sector's marks reach from its centre
  bool Left = false;
  // Which labels are placed first, where they would overlap (the lowest
  // first; in the labels' order among equals). Landmarks, the sectors a
  // visitor looks for, are shown from zoom 1, the others on zoom.
  int Priority = 0;
  bool Landmark = false;
};

// For each label, the classes of the views that show it ("w1 w2 n4": w a
// wide screen, n a phone; 1, 2 and 4 the zoom), in the labels' order.
// Within each view no two shown labels' boxes overlap, and none leaves the
// drawing.
std::vector<std::string> PlaceMapLabels(const std::vector<MapLabel>& labels);

// The style sheet's rules for the labels: each view's size, and a label
// shown only in the views its classes name.
std::string MapLabelStyle();

}  // namespace kt
