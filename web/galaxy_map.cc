/*
 * Builds the galaxy map page. ReadGalaxy gathers each sector's port, planet, fighters, mines and
 * Xannor groups from the game records. WarpLines reduces the warps to one line per joined pair.
 * MapPage draws both at the layout's points as one SVG, with a card per sector and a key. Labels
 * are placed for every sector before any is drawn, and player colours are handed out in the Owners
 * map's order, so the rings and the fighters table match.
 */
#include "web/galaxy_map.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "gamedata/whole_number.h"
#include "web/html.h"
#include "web/map_labels.h"

namespace kt {

namespace {

// Indexed by port class. MapPage reads it only when PortClass is positive, and ReadGalaxy limits
// that to 1, 2 or 3, so the empty entry at index 0 is never shown.
constexpr const char* kClassNames[] = {"", "sells equipment", "sells organics", "sells ore"};

// Coordinates with one decimal, as short as they come.
std::string Num(double v) { return OneDecimalText(v); }

// A coordinate, and a point's "cx=... cy=..." (moved by dx, dy), written
// straight into the page by Append.
struct Coord {
  // Wrapping the double picks the Put overload that writes one decimal straight into the page,
  // instead of making a string for the number.
  double v;
};
struct At {
  // A reference, so an At must be made and used within the same Append call; MapPage's At{p}
  // refers to a local that outlives that call.
  const MapPoint& p;
  double dx = 0, dy = 0;
};

void Put(std::string& out, std::string_view part) { out += part; }
void Put(std::string& out, Coord c) { AppendOneDecimal(out, c.v); }
// The offset lets one point place a nearby mark. At{p, 5, -5} puts the planet dot 5 units right of
// and 5 units above the sector.
void Put(std::string& out, const At& at) {
  out += "cx=\"";
  AppendOneDecimal(out, at.p.x + at.dx);
  out += "\" cy=\"";
  AppendOneDecimal(out, at.p.y + at.dy);
  out += '"';
}

// Appends the parts to `out`, with no string made for the whole or for a
// number in it.
template <typename... Parts>
void Append(std::string& out, const Parts&... parts) {
  (Put(out, parts), ...);
}

// A colour per player, spread round the colour wheel in record order, away
// from the reds and oranges of the Xannor and the Mercenaries.
std::string OwnerColour(int index) {
  // Multiples of this fraction, taken modulo 1, fall between earlier ones rather than on them.
  const double golden = 0.6180339887;  // steps of the golden ratio never bunch up
  // The hue runs from 55 up to just under 335. Index 0 gives 55, index 1 gives 55 + 173 = 228, and
  // index 2 gives 55 + 66 = 121.
  const int hue = 55 + static_cast<int>(std::fmod(index * golden, 1.0) * 280);
  return "hsl(" + std::to_string(hue) + ",75%,52%)";
}

// Fighter and mine counts, used both on the cards and in the owners table.
std::string Count(double v) { return BulletinNumber(v, 15, 0, true); }

}  // namespace

GalaxyFacts ReadGalaxy(const RecordSource& records, const ConfigRecord& config) {
  GalaxyFacts g;
  // A negative sector count reads as none. Sector s sits at index s, and index 0 stays empty.
  const int n = std::max(config.Sectors(), 0);
  g.Sectors.resize(static_cast<size_t>(n) + 1);
  g.XannorHQ = config.XannorSector();
  const int last_player = config.LastPlayerRecord();
  for (int s = 1; s <= n; ++s) {
    const SectorRecord sector = DecodeSector(records.ReadRecord(config.SectorRecord(s)));
    SectorFacts& f = g.Sectors[static_cast<size_t>(s)];
    // A port number of zero means the sector has no port.
    if (int port = config.PortNumber(sector.Port)) {
      const PortRecord p = DecodePort(records.ReadRecord(config.PortRecord(port)));
      const int cls = ClampedInt(p.Class, Rounding::kHalfEven);
      // The class is rounded before it is checked, so 2.6 becomes class 3, while 4.6 rounds to 5
      // and is rejected.
      f.PortClass = cls >= 1 && cls <= 3 ? cls : 0;
      f.PortName = p.Name.empty() ? "Port" + NumberText(port) : p.Name;
      // From here on a nonzero PortClass means there is a port, and -1 means a port with no known
      // class.
      if (f.PortClass == 0) f.PortClass = -1;  // a port of no known class
      f.PortOwner = ClampedInt(p.Owner, Rounding::kHalfEven);
      // Ports keep only player owners from record 2 up to the last player record; anything else
      // becomes 0, which means unowned.
      if (f.PortOwner < 2 || f.PortOwner > last_player) f.PortOwner = 0;
    }
    if (int planet = config.PlanetNumber(sector.Planet)) {
      const PlanetRecord p = DecodePlanet(records.ReadRecord(config.PlanetRecord(planet)));
      if (!p.IsFree()) {
        f.PlanetName = p.Name.empty() ? "Planet" + NumberText(planet) : p.Name;
        f.PlanetOwner = ClampedInt(p.Owner, Rounding::kHalfEven);
        // Planets may also keep the faction owners -1 and -2. Owner 1, values below -2 and values
        // past the last player record become 0.
        if (f.PlanetOwner > last_player || f.PlanetOwner == 1 || f.PlanetOwner < -2) f.PlanetOwner = 0;
      }
    }
    // Each player owner's name is read once. The owner number is used directly as the player
    // record number, and a free record is shown by its number.
    for (int owner : {f.PortOwner, f.PlanetOwner})
      if (owner >= 2 && !g.Names.count(owner)) {
        const PlayerRecord p = DecodePlayer(records.ReadRecord(owner));
        g.Names[owner] = p.IsFree() ? "Player record" + NumberText(owner) : ShownName(p.Alias);
      }
    f.Fighters = sector.Fighters;
    f.Owner = ClampedInt(sector.FighterOwner, Rounding::kHalfEven);
    f.Mines = sector.Mines;
    // Only players holding fighters here enter Owners. That map alone decides who gets a colour, a
    // ring and a row in the fighters table.
    if (f.Fighters > 0 && f.Owner >= 2 && f.Owner <= last_player && !g.Owners.count(f.Owner)) {
      const PlayerRecord p = DecodePlayer(records.ReadRecord(f.Owner));
      g.Owners[f.Owner] = p.IsFree() ? "Player record" + NumberText(f.Owner) : ShownName(p.Alias);
    }
  }
  // The first kXannorGroupCount sector records also carry a Xannor group's position. Group g is
  // read from sector record g and counts toward the sector it names; positions outside 1..n are
  // dropped.
  for (int group = 1; group <= std::min(sector_field::kXannorGroupCount, n); ++group) {
    const SectorRecord sector = DecodeSector(records.ReadRecord(config.SectorRecord(group)));
    const int at = ClampedInt(sector.XannorGroup, Rounding::kHalfEven);
    if (at >= 1 && at <= n) ++g.Sectors[static_cast<size_t>(at)].XannorGroups;
  }
  return g;
}

std::vector<WarpLine> WarpLines(const StarMap& map) {
  const int n = map.Sectors();
  auto has_warp = [&](int from, int to) {
    for (int16_t w : map.Warps(from))
      if (w == to) return true;
    return false;
  };
  // In order of the sector drawn from, then of the one drawn to, each once:
  // the sectors come in order, so only each sector's own few need sorting.
  std::vector<WarpLine> lines;
  // Room for about four lines per sector, so the vector rarely grows.
  lines.reserve(static_cast<size_t>(std::max(n, 0)) * 4);
  for (int s = 1; s <= n; ++s) {
    const size_t first = lines.size();
    for (int16_t w : map.Warps(s)) {
      // Warps to a sector outside the map, or to the same sector, get no line.
      if (w < 1 || w > n || w == s) continue;
      const bool back = has_warp(w, s);
      // A two-way pair is drawn once, from its lower sector. With 3→5 and 5→3, sector 3 draws a
      // plain line and sector 5 skips. A lone 5→3 is drawn from 5 as one-way.
      if (back && w < s) continue;  // the pair is drawn from its lower sector
      lines.push_back({s, w, !back});
    }
    const auto from = lines.begin() + static_cast<std::ptrdiff_t>(first);
    // Only the lines this sector just added are sorted and deduplicated, so a warp listed twice
    // still gives one line.
    std::sort(from, lines.end(), [](const WarpLine& a, const WarpLine& b) { return a.To < b.To; });
    lines.erase(std::unique(from, lines.end(), [](const WarpLine& a, const WarpLine& b) { return a.To == b.To; }),
                lines.end());
  }
  return lines;
}

std::string MapPage(const SiteFacts& facts, const StarMap& map, const GalaxyFacts& galaxy,
                    const std::vector<MapPoint>& layout) {
  // Bounded by both the map and the facts, so galaxy.Sectors[s] is in range for every s up to n.
  const int n = std::min<int>(map.Sectors(), static_cast<int>(galaxy.Sectors.size()) - 1);
  std::map<int, std::string> colour;
  {
    int index = 0;
    // Colours follow ascending owner number, so a player's colour shifts when another player gains
    // or loses fighters.
    for (const auto& [owner, name] : galaxy.Owners) colour[owner] = OwnerColour(index++);
  }
  // A sector the layout lacks is drawn at the origin and not read out of range.
  auto point = [&](int s) { return s >= 1 && static_cast<size_t>(s) < layout.size() ? layout[static_cast<size_t>(s)] : MapPoint{}; };

  // The page is one string from its head to its foot: the drawing, about
  // 700 bytes a sector in a busy galaxy, and the cards go in once.
  std::string page;
  // About 960 bytes a sector, plus room for the head, the key and the table.
  page.reserve(static_cast<size_t>(n) * 960 + 32768);
  page += PageHead(facts, "Galaxy Map");
  page +=
      "<h1>Galaxy Map</h1>\n"
      "<input class=\"zr\" type=\"radio\" name=\"zoom\" id=\"z1\" checked=\"checked\">"
      "<input class=\"zr\" type=\"radio\" name=\"zoom\" id=\"z2\">"
      "<input class=\"zr\" type=\"radio\" name=\"zoom\" id=\"z4\">\n"
      "<p class=\"zoom\">Zoom: <label for=\"z1\">1&#215;</label><label for=\"z2\">2&#215;</label>"
      "<label for=\"z4\">4&#215;</label> <span class=\"hint\">Tap or click a sector for its details.</span></p>\n"
      "<div class=\"map\" id=\"map\">\n<div class=\"canvas\">\n";
  // The drawing is written into the page itself, and the cards go into their own string until the
  // drawing is closed.
  std::string& svg = page;
  svg += "<svg viewBox=\"0 0 " + Num(kMapSize) + " " + Num(kMapSize) +
         "\" role=\"img\" aria-labelledby=\"maptitle\" xmlns=\"http://www.w3.org/2000/svg\">\n"
         "<title id=\"maptitle\">Galaxy map of " + std::to_string(n) + " sectors</title>\n"
         "<defs><marker id=\"arrow\" viewBox=\"0 0 8 8\" refX=\"8\" refY=\"4\" markerWidth=\"5\" markerHeight=\"5\" "
         "orient=\"auto\"><path class=\"arrow\" d=\"M0,0 L8,4 L0,8 z\"></path></marker></defs>\n<g class=\"warps\">\n";
  for (const WarpLine& w : WarpLines(map)) {
    MapPoint a = point(w.From), b = point(w.To);
    if (w.OneWay) {  // end the line at the edge of the destination's mark, where the arrow shows
      const double dx = b.x - a.x, dy = b.y - a.y, d = std::sqrt(dx * dx + dy * dy);
      // Lines of 8 units or less are left whole, so the 6-unit trim can never reverse one. From
      // (0,0) to (100,0), the line ends at (94,0).
      if (d > 8) {
        b.x -= dx / d * 6;
        b.y -= dy / d * 6;
      }
    }
    // The one-way text closes the class attribute early to add the arrow marker, giving class "w1"
    // plus marker-end.
    Append(svg, "<line class=\"", w.OneWay ? "w1\" marker-end=\"url(#arrow)" : "w", "\" x1=\"", Coord{a.x}, "\" y1=\"",
           Coord{a.y}, "\" x2=\"", Coord{b.x}, "\" y2=\"", Coord{b.y}, "\"></line>\n");
  }
  svg += "</g>\n<g class=\"sectors\">\n";
  // A ring of fighters round a sector: the factions' and the players' with a colour.
  auto ringed = [&](const SectorFacts& f) {
    // Rings are drawn for the Xannor (-1), the Mercenaries (-2) and coloured players. Fighters of
    // any other owner appear on the card only.
    return f.Fighters > 0 && (f.Owner == -1 || f.Owner == -2 || colour.count(f.Owner));
  };
  // The sectors' labels, placed before anything is drawn: whether one is
  // shown depends on the others round it.
  std::vector<MapLabel> labels(static_cast<size_t>(std::max(n, 0)));
  for (int s = 1; s <= n; ++s) {
    const SectorFacts& f = galaxy.Sectors[static_cast<size_t>(s)];
    MapLabel& label = labels[static_cast<size_t>(s) - 1];
    label.Text = s == 1 ? "1 Earth" : std::to_string(s);
    label.At = point(s);
    // The sectors a visitor looks for, Earth and the headquarters first; then
    // the ports, then the rest.
    const bool owned = f.PortOwner != 0 || f.PlanetOwner != 0;
    // For example, sector 3 gets 2, a sector with an owned planet gets 3, one with only an unowned
    // port gets 4, and an empty sector gets 5.
    label.Priority = s == 1 ? 0 : s == galaxy.XannorHQ ? 1 : s <= 7 ? 2 : owned ? 3 : f.PortClass != 0 ? 4 : 5;
    label.Landmark = label.Priority <= 3;
    // Labels read inwards, so none runs off the drawing, just clear of the sector's marks.
    label.Left = label.At.x > kMapSize / 2;
    // Each clearance matches the largest mark drawn at the sector, and later steps override
    // earlier ones. Port dots have radius 3.5, other dots 2.5 and rings 6.5. The planet dot,
    // offset 5 with radius 2.5, reaches about 7.5. The Union square's half side is 8, the group
    // triangle spans 9 and the headquarters diamond spans 11.
    label.Clear = f.PortClass ? 3.5 : 2.5;
    if (ringed(f)) label.Clear = 6.5;
    if (!f.PlanetName.empty()) label.Clear = std::max(label.Clear, 7.5);
    if (s <= 7) label.Clear = 9;
    if (f.XannorGroups > 0) label.Clear = std::max(label.Clear, 9.0);
    if (s == galaxy.XannorHQ) label.Clear = 11;
  }
  // One entry per label, used as the text's classes. An empty entry leaves that label undrawn.
  const std::vector<std::string> shown_in = PlaceMapLabels(labels);
  std::string cards;
  cards.reserve(static_cast<size_t>(n) * 256);  // about 220 a sector
  // Names is checked before Owners, and either name is escaped for the page.
  auto name_of = [&](int owner) -> std::string {
    if (owner == -1) return "the Xannor";
    if (owner == -2) return "the Mercenaries";
    if (galaxy.Names.count(owner)) return PageText(galaxy.Names.at(owner));
    if (galaxy.Owners.count(owner)) return PageText(galaxy.Owners.at(owner));
    return "nobody";
  };
  for (int s = 1; s <= n; ++s) {
    const SectorFacts& f = galaxy.Sectors[static_cast<size_t>(s)];
    const MapPoint p = point(s);
    const std::string number = std::to_string(s);
    // The card, its lines written straight into the cards.
    Append(cards, "<section class=\"sd\" id=\"s", number, "\"><h3>Sector ", number, "</h3><ul>");
    auto fact = [&cards](const auto&... parts) { Append(cards, "<li>", parts..., "</li>"); };
    if (s == 1) fact("Earth");
    if (s <= 7) fact("The Union");
    if (f.PortClass != 0)
      fact("Port ", PageText(f.PortName),
           f.PortClass > 0 ? " (class " + std::to_string(f.PortClass) + ", " + kClassNames[f.PortClass] + ")"
                           : std::string(),
           f.PortOwner ? ", owned by " + name_of(f.PortOwner) : std::string());
    if (!f.PlanetName.empty())
      fact("Planet ", PageText(f.PlanetName), f.PlanetOwner ? ", owned by " + name_of(f.PlanetOwner) : std::string());
    if (s == galaxy.XannorHQ) fact("Xannor headquarters");
    if (f.XannorGroups > 0) fact("Xannor groups:", NumberText(f.XannorGroups));
    std::string ring;
    if (f.Fighters > 0) {
      std::string owner;
      if (f.Owner == -1) {
        owner = "the Xannor";
        Append(ring, "<circle class=\"f fx\" ", At{p}, " r=\"6.5\"></circle>");
      } else if (f.Owner == -2) {
        owner = "the Mercenaries";
        Append(ring, "<circle class=\"f fm\" ", At{p}, " r=\"6.5\"></circle>");
      } else if (colour.count(f.Owner)) {
        owner = PageText(galaxy.Owners.at(f.Owner));
        Append(ring, "<circle class=\"f\" style=\"stroke:", colour[f.Owner], "\" ", At{p}, " r=\"6.5\"></circle>");
      } else {
        owner = "nobody";
      }
      fact("Fighters: ", Count(f.Fighters), " of ", owner);
    }
    if (f.Mines > 0) fact("Mines: ", Count(f.Mines));
    cards += "<li>Warps to: ";
    bool any_warp = false;
    for (int16_t w : map.Warps(s)) {
      // The card links each in-range warp in stored order, including one-way ones that other
      // sectors do not return.
      if (w < 1 || w > n) continue;
      const std::string to = std::to_string(w);
      Append(cards, any_warp ? " " : "", "<a href=\"#s", to, "\">", to, "</a>");
      any_warp = true;
    }
    if (!any_warp) cards += "none";
    cards += "</li></ul><p><a class=\"close\" href=\"#cards\">Close</a></p></section>\n";

    // Each sector is a link to its card. The radius-10 "hit" circle gives a larger target than the
    // small dots.
    Append(svg, "<a href=\"#s", number, "\"><g class=\"sec\"><title>Sector ", number, "</title>",
           "<circle class=\"hit\" ", At{p}, " r=\"10\"></circle>");
    if (s <= 7)
      Append(svg, "<rect class=\"un\" x=\"", Coord{p.x - 8}, "\" y=\"", Coord{p.y - 8}, "\" width=\"16\" height=\"16\"></rect>");
    // The ring was built above, alongside the card's fighter line, so it is drawn under the
    // headquarters and group marks and the port dot.
    svg += ring;
    if (s == galaxy.XannorHQ)
      Append(svg, "<path class=\"hq\" d=\"M", Coord{p.x}, ",", Coord{p.y - 11}, " L", Coord{p.x + 11}, ",", Coord{p.y},
             " L", Coord{p.x}, ",", Coord{p.y + 11}, " L", Coord{p.x - 11}, ",", Coord{p.y}, " z\"></path>");
    if (f.XannorGroups > 0)
      Append(svg, "<path class=\"xg\" d=\"M", Coord{p.x}, ",", Coord{p.y - 10}, " L", Coord{p.x + 9}, ",",
             Coord{p.y + 6}, " L", Coord{p.x - 9}, ",", Coord{p.y + 6}, " z\"></path>");
    // Ports of unknown class share the plain "s" dot, but drawn at the port radius of 3.5.
    const char* dot = f.PortClass == 1 ? "p1" : f.PortClass == 2 ? "p2" : f.PortClass == 3 ? "p3" : "s";
    Append(svg, "<circle class=\"", dot, "\" ", At{p}, " r=\"", f.PortClass ? "3.5" : "2.5", "\"></circle>");
    if (!f.PlanetName.empty()) Append(svg, "<circle class=\"pl\" ", At{p, 5, -5}, " r=\"2.5\"></circle>");
    // The label, where it is shown at all, a gap that grows with the text
    // clear of the sector's marks.
    const MapLabel& label = labels[static_cast<size_t>(s) - 1];
    const std::string& views = shown_in[static_cast<size_t>(s) - 1];
    // The label sits Clear units to the side of the sector, plus a 0.2em gap that grows with the
    // font.
    if (!views.empty())
      Append(svg, "<text class=\"", label.Landmark ? "k " : "", views, "\" x=\"",
             Coord{label.Left ? p.x - label.Clear : p.x + label.Clear}, "\" y=\"", Coord{p.y}, "\" dx=\"",
             label.Left ? "-0.2em\" text-anchor=\"end\"" : "0.2em\"", ">", label.Text, "</text>");
    svg += "</g></a>\n";
  }
  svg += "</g>\n</svg>\n";

  // Where the zoomed map opens: the middle of the Union.
  MapPoint union_at;
  const int union_sectors = std::min(n, 7);
  // The average of up to seven sectors. With no sectors the loop never runs, so there is no
  // division by zero and the spot stays at (0,0).
  for (int s = 1; s <= union_sectors; ++s) {
    union_at.x += point(s).x / union_sectors;
    union_at.y += point(s).y / union_sectors;
  }
  // A drawing coordinate as a share of the frame, so 350 gives "35%".
  auto percent = [](double v) { return Num(v / kMapSize * 100) + "%"; };

  auto key = [](const std::string& shape) {
    return "<svg class=\"key\" viewBox=\"0 0 20 20\" width=\"20\" height=\"20\" aria-hidden=\"true\">" + shape + "</svg> ";
  };
  Append(page, "<span class=\"union\" style=\"left:", percent(union_at.x), ";top:", percent(union_at.y),
         "\"></span>\n</div>\n</div>\n<div class=\"cards\" id=\"cards\">\n", cards,
         "</div>\n<h2>Key</h2>\n<ul class=\"legend\">\n");
  page += "<li>" + key("<circle class=\"p1\" cx=\"10\" cy=\"10\" r=\"5\"></circle>") + "Port selling equipment</li>\n";
  page += "<li>" + key("<circle class=\"p2\" cx=\"10\" cy=\"10\" r=\"5\"></circle>") + "Port selling organics</li>\n";
  page += "<li>" + key("<circle class=\"p3\" cx=\"10\" cy=\"10\" r=\"5\"></circle>") + "Port selling ore</li>\n";
  page += "<li>" + key("<circle class=\"pl\" cx=\"10\" cy=\"10\" r=\"5\"></circle>") + "Planet</li>\n";
  page += "<li>" + key("<rect class=\"un\" x=\"3\" y=\"3\" width=\"14\" height=\"14\"></rect>") + "The Union</li>\n";
  page += "<li>" + key("<path class=\"hq\" d=\"M10,1 L19,10 L10,19 L1,10 z\"></path>") + "Xannor headquarters</li>\n";
  page += "<li>" + key("<path class=\"xg\" d=\"M10,2 L18,16 L2,16 z\"></path>") + "Xannor group</li>\n";
  page += "<li>" + key("<circle class=\"f fx\" cx=\"10\" cy=\"10\" r=\"7\"></circle>") + "Xannor fighters</li>\n";
  page += "<li>" + key("<circle class=\"f fm\" cx=\"10\" cy=\"10\" r=\"7\"></circle>") + "Mercenary fighters</li>\n";
  page += "<li>" + key("<line class=\"w1\" x1=\"2\" y1=\"10\" x2=\"18\" y2=\"10\"></line>") + "One-way warp</li>\n";
  page += "</ul>\n";
  // The table appears only when some player holds fighters in space.
  if (!galaxy.Owners.empty()) {
    std::map<int, std::pair<int, double>> held;  // owner -> sectors, fighters
    for (int s = 1; s <= n; ++s) {
      const SectorFacts& f = galaxy.Sectors[static_cast<size_t>(s)];
      // This is the same test that put the owner into Owners, so every row counts at least one
      // sector.
      if (f.Fighters > 0 && colour.count(f.Owner)) {
        ++held[f.Owner].first;
        held[f.Owner].second += f.Fighters;
      }
    }
    page += "<h2>Players' fighters in space</h2>\n<table class=\"ranks\" id=\"owners\">\n<thead><tr><th scope=\"col\">"
            "Sectors</th><th scope=\"col\">Fighters</th><th scope=\"col\">Player</th></tr></thead>\n<tbody>\n";
    for (const auto& [owner, name] : galaxy.Owners)
      page += "<tr><td class=\"n\" data-label=\"Sectors\">" + std::to_string(held[owner].first) +
              "</td><td class=\"n\" data-label=\"Fighters\">" +
              Count(held[owner].second) + "</td><td class=\"name\">" +
              key("<circle class=\"f\" style=\"stroke:" + colour[owner] + "\" cx=\"10\" cy=\"10\" r=\"7\"></circle>") +
              PageText(name) + "</td></tr>\n";
    page += "</tbody>\n</table>\n";
  }
  page += PageFoot(facts);
  return page;
}

}  // namespace kt
