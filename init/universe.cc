/*
 * Builds a whole new universe into a NewGame in memory, in the order of the progress stages.
 * GenerateUniverse reads LastPlayerRec, StartYear and XannorHQ from record 1 and writes the three
 * upper bounds back there. It puts the sectors after the player records, the ports after the
 * sectors and the planets after the ports. All draws come from one SingleRandom, so the warp
 * table, the port placement and the port values use one sequence in a fixed order. The side files
 * are only filled in the NewGame; nothing is written to disk here.
 */
#include "init/universe.h"

#include <stdexcept>
#include <string>

#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/records.h"
#include "init/port_table.h"
#include "init/single_random.h"
#include "init/warp_table.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

using Stage = UniverseProgress::Stage;

constexpr float kBigProductionChance = 0.7f;  // draws above it multiply production
constexpr int kBigProductionFactor = 25;
constexpr int kMaxProduction = 2500;
constexpr int kMaxPriceSensitivity = 100;
// Ports 1 to 4 always lie in these sectors; Earth is port 1 in sector 1.
constexpr int kFixedPortSectors[] = {1, 3, 5, 7};

// A stored number is rounded half to even and clamped to an int.
int WholeNumber(const Record& r, int offset) { return ClampedInt(GetNumber(r, offset), Rounding::kHalfEven); }

// Step 6: every sector record with its warps and nothing else.
void WriteSectors(NewGame& game, int last_player, const WarpTable& warps, UniverseProgress& progress) {
  progress.Begin(Stage::kWritingSectors);
  for (int s = 1; s <= kUniverseSectors; ++s) {
    // Sector s is record last_player + s; with last_player 10, sector 1 is record 11.
    Record& r = game.At(last_player + s);
    SetText(r, "");
    // Every number is zeroed before the warp slots are set, so the record keeps nothing but its
    // warps, whatever it held before.
    for (int i = 1; i <= kNumberCount; ++i) SetNumber(r, NumberOffset(i), 0);
    for (int k = 1; k <= kSlotsPerSector; ++k) SetNumber(r, sector_field::WarpSlot(k), warps.At(s, k));
    progress.SectorWritten(s);
  }
}

// Step 7: one sector per port, no sector with two.
std::vector<int> PlacePorts(SingleRandom& rnd, UniverseProgress& progress) {
  progress.Begin(Stage::kPorts);
  // Slot 0 of both vectors is unused, because ports and sectors count from 1.
  std::vector<int> port_sector(kUniversePorts + 1, 0);
  std::vector<char> has_port(kUniverseSectors + 1, 0);
  int p = 1;
  for (int sector : kFixedPortSectors) {
    port_sector[p++] = sector;
    has_port[sector] = 1;
  }
  for (; p <= kUniversePorts; ++p) {
    int c;
    do {
      // A sector that already has a port is drawn again. The fixed sectors 1, 3, 5 and 7 are
      // marked first, so no random port lands on them.
      c = RandomWhole(rnd, kUniverseSectors - 1) + 1;
    } while (has_port[c]);
    port_sector[p] = c;
    has_port[c] = 1;
  }
  return port_sector;
}

// Step 8: the port records from the port table, each entered in its sector.
void WritePorts(NewGame& game, int last_player, int last_sector, int day, const std::vector<int>& port_sector,
                SingleRandom& rnd, UniverseProgress& progress) {
  for (int p = 1; p <= kUniversePorts; ++p) {
    PortRecord port;
    for (int c = 0; c < 3; ++c) {
      port.Production[c] = RandomWhole(rnd, kMaxProduction);
      // A second draw above 0.7 multiplies the production by 25, so 1000 becomes 25000.
      if (rnd.Draw() > kBigProductionChance) port.Production[c] *= kBigProductionFactor;
    }
    for (int c = 0; c < 3; ++c)
      port.TradeStatus[c] = -(static_cast<int>(rnd.Draw() * kMaxPriceSensitivity) + 1);
    const PortEntry& entry = kPortTable[p - 1];
    // Class 1 sells equipment, 2 organics, 3 ore; the other two are bought.
    const int sold = 3 - entry.Class;
    port.TradeStatus[sold] = -port.TradeStatus[sold];
    port.Name = entry.Name;
    port.NameLength = static_cast<double>(port.Name.size());
    port.Class = entry.Class;
    // The refresh day is set kPortHeadStartDays before the start day, so production is waiting
    // from the first day.
    port.RefreshDay = day - kPortHeadStartDays;
    port.Sector = port_sector[p];
    progress.PortWritten(p, port.Production, port.Name);

    Record r;
    EncodePort(port, r);
    game.At(last_sector + p) = r;
    // The port's number goes into its sector's port field. This relies on WriteSectors having run
    // first, since that step zeroes the field.
    SetNumber(game.At(last_player + port_sector[p]), sector_field::kPort, p);
  }
  progress.PortsWritten();
}

// Step 10: the headquarters fighters and group 1's position in sector 1.
void PlaceXannor(NewGame& game, int last_player, int hq) {
  // hq comes from record 1, not from DrawHeadquarters, so it is checked before it is used as a
  // sector.
  if (hq < 1 || hq > kUniverseSectors) return;  // no headquarters drawn: never touch a player record
  Record& r = game.At(last_player + hq);
  SetNumber(r, sector_field::kFighters, kXannorHQFighters);
  SetNumber(r, sector_field::kFighterOwner, -1);
  // The group's position is kept in sector 1's record, last_player + 1.
  SetNumber(game.At(last_player + 1), sector_field::kXannorGroup, hq);
}

// The headquarters is drawn from the sector count less the seven sectors
// of Earth and its neighbours.
constexpr int kHeadquartersDraw = kUniverseSectors - 7;
constexpr int kFirstHeadquartersSector = 8;

}  // namespace

int DrawHeadquarters(SingleRandom& rnd) {
  int hq;
  do {
    // The draw is below 1, so the result lies between 1 and kHeadquartersDraw. Values below 8 are
    // drawn again, which leaves 8 to kHeadquartersDraw.
    hq = static_cast<int>(rnd.Draw() * kHeadquartersDraw + 1);
  } while (hq < kFirstHeadquartersSector);
  return hq;
}

std::vector<std::string> NewspaperBanner(Clock& clock) {
  static const char* const kBanner[] = {
      " **********************", " **********************", " **                  **", " ** Game Initialized **",
      " **                  **", " **********************", " **********************",
  };
  std::vector<std::string> lines;
  // The clock is read again for every line, and each banner text gets the time and the date in
  // front.
  for (const char* text : kBanner)
    lines.push_back(TimeText(clock.SecondsSinceMidnight()) + " " + DateText(clock.Today()) + text);
  return lines;
}

Record& NewGame::At(int n) {
  // Record numbers below 1 are refused. A larger number grows the records, with default records
  // filling any gap.
  if (n < 1) throw std::out_of_range("record number " + std::to_string(n));
  if (static_cast<size_t>(n) > Records.size()) Records.resize(static_cast<size_t>(n));
  return Records[static_cast<size_t>(n) - 1];
}

std::string NewGame::DataBytes() const {
  std::string bytes;
  bytes.reserve(Records.size() * kRecordSize);
  // The records' bytes are joined in record order, with nothing between them.
  for (const Record& r : Records) bytes.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
  return bytes;
}

void GenerateUniverse(NewGame& game, Random& random, Clock& clock, UniverseProgress& progress,
                      const UniverseOptions& options) {
  using namespace config_field;
  SingleRandom rnd(random);

  progress.Begin(Stage::kSectors);
  // Record 1 is copied before the bounds are written into it.
  const Record config = game.At(1);
  const int last_player = WholeNumber(config, kLastPlayerRec);
  const int start_year = WholeNumber(config, kStartYear);
  const int hq = WholeNumber(config, kXannorHQ);
  // Without KeptBounds the bound is computed: last_player 10 gives 10 + kUniverseSectors. With
  // KeptBounds the old bounds stand, and ports and planets are placed after them.
  const int last_sector = options.KeptBounds ? options.KeptBounds->LastSectorRec : last_player + kUniverseSectors;
  SetNumber(game.At(1), kLastSectorRec, last_sector);

  const WarpTable warps = BuildWarps(rnd, progress, options.FirstShortcutSpan);
  WriteSectors(game, last_player, warps, progress);
  const std::vector<int> port_sector = PlacePorts(rnd, progress);

  // The refresh days of the ports are counted from the start year.
  const int day = DayNumber(start_year, clock.Today());
  progress.Begin(Stage::kPortRecords);
  const int last_port = options.KeptBounds ? options.KeptBounds->LastPortRec : last_sector + kUniversePorts;
  SetNumber(game.At(1), kLastPortRec, last_port);
  WritePorts(game, last_player, last_sector, day, port_sector, rnd, progress);

  progress.Begin(Stage::kPlanets);
  const int last_planet = options.KeptBounds ? options.KeptBounds->LastPlanetRec : last_port + kUniversePlanets;
  SetNumber(game.At(1), kLastPlanetRec, last_planet);
  // Every planet record is cleared to an empty Record, which leaves no planet in use.
  for (int p = 1; p <= kUniversePlanets; ++p) game.At(last_port + p) = Record{};

  progress.Begin(Stage::kXannor);
  PlaceXannor(game, last_player, hq);

  progress.Begin(Stage::kNewspaper);
  // The preface lines stand before the seven banner lines.
  game.News = options.NewsPreface;
  for (std::string& line : NewspaperBanner(clock)) game.News.push_back(std::move(line));

  progress.Begin(Stage::kAliasFile);
  // The alias file starts with one placeholder line.
  game.Aliases = {FormatAliasLine({"Dummy", "Dummy", "Dummy", "Dummy"})};

  progress.Begin(Stage::kRadioFile);
  // An empty message list means the new game has no radio file.
  game.Radio = options.RadioMessages;
}

}  // namespace kt
