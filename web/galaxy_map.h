#pragma once
// The sysop's galaxy map: every sector as a point where the layout puts it,
// warps as lines (one-way warps dashed with an arrow), ports coloured by
// class, planets, the Union, the Xannor headquarters and groups, and the
// fighters of the Mercenaries and of each player. The numbers of the sectors
// a visitor looks for (Earth, the Xannor headquarters, the Union, owned ports
// and planets) are labelled first, from zoom 1, the others on zoom; where two
// would overlap, only the first is shown (web/map_labels.h).
// Zoom by buttons that keep the page where it is and centre on the Union;
// every sector is a link to a card of its details. No scripts.

#include <map>
#include <string>
#include <vector>

#include "game/play/star_map.h"
#include "gamedata/config.h"
#include "gamedata/record_source.h"
#include "web/galaxy_layout.h"
#include "web/pages.h"

namespace kt {

// What the map shows of one sector.
struct SectorFacts {
  int PortClass = 0;  // 1-3; 0 = no port
  std::string PortName;
  int PortOwner = 0;  // player record; 0 nobody
  std::string PlanetName;  // empty = no planet
  int PlanetOwner = 0;     // player record, -1 the Xannor, -2 the Mercenaries; 0 nobody
  double Fighters = 0;
  int Owner = 0;  // player record, -1 the Xannor, -2 the Mercenaries
  double Mines = 0;
  int XannorGroups = 0;
};

struct GalaxyFacts {
  std::vector<SectorFacts> Sectors;  // index 1..N
  int XannorHQ = 0;
  std::map<int, std::string> Owners;  // player record -> alias, for players with fighters in space
  std::map<int, std::string> Names;   // player record -> alias, for owners of ports and planets
};

// Reads the sectors, ports, planets and fighter owners of the universe.
GalaxyFacts ReadGalaxy(const RecordSource& records, const ConfigRecord& config);

// The warp pairs as the map draws them: one line per pair of sectors, one-way
// when only one of the two has a warp to the other.
struct WarpLine {
  int From = 0, To = 0;
  bool OneWay = false;
};
std::vector<WarpLine> WarpLines(const StarMap& map);

std::string MapPage(const SiteFacts& facts, const StarMap& map, const GalaxyFacts& galaxy,
                    const std::vector<MapPoint>& layout);

}  // namespace kt
