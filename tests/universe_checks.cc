/*
 * Checks a generated universe held in a DataFile against what a RecordingProgress recorded.
 * ExpectUniverseInvariants first compares the record boundaries in config record 1 with the
 * layout. ExpectWarps then checks the warp slots against the recorded wormholes and repair links,
 * and ExpectPorts checks each port against kPortTable and its sector. Sector and planet records
 * must otherwise hold only the headquarters' entries. PinnedRandom replays fixed draws before
 * falling back to another generator.
 */
#include "tests/universe_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "init/port_table.h"
#include "sysop/universe_check.h"

namespace kt::testing {

// Hands out the queued draws first, in order, then defers to rest_ for every later draw.
double PinnedRandom::Next() {
  if (first_.empty()) return rest_.Next();
  double draw = first_.front();
  first_.pop_front();
  return draw;
}

std::vector<std::array<int, 7>> ReadWarps(const DataFile& file, const UniverseLayout& layout) {
  // Indexed as [sector][slot] from 1, so row 0 and slot 0 stay zero.
  std::vector<std::array<int, 7>> warps(1001);
  for (int s = 1; s <= 1000; ++s) {
    SectorRecord sector = DecodeSector(file.ReadRecord(layout.LastPlayerRec + s));
    for (int k = 1; k <= 6; ++k) warps[s][k] = static_cast<int>(sector.Warps[k - 1]);
  }
  return warps;
}

namespace {

bool IsWholeNumber(double v) { return v == std::floor(v); }

void ExpectWarps(const DataFile& file, const RecordingProgress& progress, const UniverseLayout& layout) {
  auto warps = ReadWarps(file, layout);
  for (int k = 1; k <= 6; ++k) {
    // Sector 1 links to sectors 2 to 7 in slots 1 to 6, and sector k+1 answers in slot k back to
    // sector 1.
    EXPECT_EQ(k + 1, warps[1][k]) << "sector 1 slot " << k;
    EXPECT_EQ(1, warps[k + 1][k]) << "home warp of sector " << k + 1;
  }
  // The game's check of warps: destinations in the universe, short warps
  // answered in the same slot, a warp in every sector, a way to sector 1.
  {
    ReadOnlyFileRecords records(file);
    ConfigRecord config = DecodeConfig(file.ReadRecord(1));
    for (const Fault& f : WarpFaults(records, config)) ADD_FAILURE() << f.Line();
  }
  for (int s = 1; s <= 1000; ++s) {
    for (int k = 1; k <= 5; ++k) {
      const int t = warps[s][k];
      // Sectors above 990 draw downwards, so no short warp spans more
      // than 10 sectors or leaves the range.
      if (t != 0) {
        EXPECT_LE(std::abs(t - s), 10) << "short warp " << s << "->" << t;
      }
    }
  }

  // Slot 6 of a sector in no_path holds its repair link, so a wormhole end there is not compared.
  std::set<int> repaired(progress.no_path.begin(), progress.no_path.end());
  std::set<int> long_warp_ends;
  for (auto [s, t] : progress.wormholes) {
    EXPECT_LT(t, s) << "wormhole must lead to a lower sector";
    if (!repaired.count(s)) {
      EXPECT_EQ(t, warps[s][6]) << "wormhole " << s << "-" << t;
    }
    if (!repaired.count(t)) {
      EXPECT_EQ(s, warps[t][6]) << "wormhole " << s << "-" << t;
    }
    long_warp_ends.insert(s), long_warp_ends.insert(t);
  }
  // One repair link is expected for each sector listed in no_path.
  ASSERT_EQ(progress.no_path.size(), progress.links.size());
  for (auto [target, r] : progress.links) {
    EXPECT_LT(r, target);
    EXPECT_EQ(r, warps[target][6]) << "repair link of " << target;
    EXPECT_EQ(target, warps[r][6]) << "repair link of " << target;
    long_warp_ends.insert(target), long_warp_ends.insert(r);
  }
  // Shortcuts: one-way warps to sector 1 in slot 6 of sectors from 8 on,
  // never in place of a wormhole or a repair link.
  for (int s = 8; s <= 1000; ++s) {
    if (warps[s][6] != 1) continue;
    EXPECT_FALSE(long_warp_ends.count(s)) << "shortcut replaced the long warp of " << s;
  }
}

void ExpectPorts(const DataFile& file, const UniverseLayout& layout, int day) {
  std::set<int> port_sectors;
  for (int p = 1; p <= 300; ++p) {
    PortRecord port = DecodePort(file.ReadRecord(layout.LastSectorRec + p));
    const PortEntry& entry = kPortTable[p - 1];
    EXPECT_EQ(entry.Name, port.Name) << "port " << p;
    EXPECT_EQ(static_cast<double>(std::string(entry.Name).size()), port.NameLength);
    EXPECT_EQ(entry.Class, port.Class);
    // Ports start with a RefreshDay ten days before the given day.
    EXPECT_EQ(day - 10, port.RefreshDay);
    int selling = 0;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(0, port.Units[c]);
      const double prod = port.Production[c];
      // Production is a whole number from 1 to 2500, or a multiple of 25 up to 62500; for example,
      // 3000 passes and 2510 fails.
      EXPECT_TRUE(IsWholeNumber(prod) && prod >= 1 &&
                  (prod <= 2500 || (prod <= 62500 && std::fmod(prod, 25) == 0)))
          << "port " << p << " production " << prod;
      const double status = port.TradeStatus[c];
      EXPECT_TRUE(IsWholeNumber(status) && std::abs(status) >= 1 && std::abs(status) <= 100) << status;
      // A positive status marks the commodity sold, and only commodity 3 - Class may be sold:
      // Class 1 sells commodity 2, Class 3 sells commodity 0.
      if (status > 0) {
        ++selling;
        EXPECT_EQ(3 - entry.Class, c) << "port " << p << " sells the wrong commodity";
      }
    }
    EXPECT_EQ(1, selling) << "port " << p;
    EXPECT_EQ(0, port.Treasury);
    EXPECT_EQ(0, port.Owner);
    const int sector = static_cast<int>(port.Sector);
    ASSERT_GE(sector, 1);
    ASSERT_LE(sector, 1000);
    // insert's second member is false when the sector already holds a port.
    EXPECT_TRUE(port_sectors.insert(sector).second) << "two ports in sector " << sector;
    EXPECT_EQ(p, DecodeSector(file.ReadRecord(layout.LastPlayerRec + sector)).Port) << "sector " << sector;
    if (p <= 4) {
      // The first four ports sit in the odd sectors 1, 3, 5 and 7.
      EXPECT_EQ(2 * p - 1, sector) << "port " << p;
    }
  }
  for (int s = 1; s <= 1000; ++s) {
    const double port = DecodeSector(file.ReadRecord(layout.LastPlayerRec + s)).Port;
    // Together with the check above, a sector has a port number exactly when some port names that
    // sector.
    EXPECT_EQ(port_sectors.count(s) ? 1u : 0u, port != 0 ? 1u : 0u) << "sector " << s;
  }
}

}  // namespace

void ExpectUniverseInvariants(const DataFile& file, const RecordingProgress& progress, const UniverseLayout& layout,
                              int hq, int day) {
  const Record config = file.ReadRecord(1);
  EXPECT_EQ(layout.LastSectorRec, GetNumber(config, config_field::kLastSectorRec));
  EXPECT_EQ(layout.LastPortRec, GetNumber(config, config_field::kLastPortRec));
  EXPECT_EQ(layout.LastPlanetRec, GetNumber(config, config_field::kLastPlanetRec));

  ExpectWarps(file, progress, layout);
  ExpectPorts(file, layout, day);

  for (int s = 1; s <= 1000; ++s) {
    const Record r = file.ReadRecord(layout.LastPlayerRec + s);
    EXPECT_EQ(std::string(41, ' '), GetText(r, 41)) << "sector " << s;
    SectorRecord sector = DecodeSector(r);
    // Only the headquarters sector hq holds 100000 fighters, with owner -1; every other sector has
    // none.
    EXPECT_EQ(s == hq ? 100000 : 0, sector.Fighters) << "sector " << s;
    EXPECT_EQ(s == hq ? -1 : 0, sector.FighterOwner) << "sector " << s;
    EXPECT_EQ(0, sector.Planet);
    EXPECT_EQ(0, sector.Mines);
    // Only sector 1 carries hq as its XannorGroup value.
    EXPECT_EQ(s == 1 ? hq : 0, sector.XannorGroup) << "sector " << s;
  }
  // The 75 records after LastPortRec must still equal an empty Record.
  for (int p = 1; p <= 75; ++p)
    EXPECT_EQ(Record{}, file.ReadRecord(layout.LastPortRec + p)) << "planet " << p << " is not free";
}

}  // namespace kt::testing
