#pragma once
// Shared helpers of the universe and KT-INIT tests: a random source with
// pinned first draws, a progress that records what the generator reports,
// and the check of every invariant of a generated universe.

#include <deque>
#include <utility>
#include <vector>

#include "gamedata/clock.h"
#include "gamedata/data_file.h"
#include "init/universe_progress.h"
#include "sysop/universe_check.h"

namespace kt::testing {

// Plays back the pinned draws first, then continues with a seeded source.
class PinnedRandom : public Random {
 public:
  PinnedRandom(std::deque<double> first, uint64_t seed = 7) : first_(std::move(first)), rest_(seed) {}
  double Next() override;
  void Reseed(double clock_seconds) override { rest_.Reseed(clock_seconds); }

 private:
  std::deque<double> first_;
  SeededRandom rest_;
};

struct RecordingProgress : UniverseProgress {
  std::vector<Stage> stages;
  std::vector<std::pair<int, int>> wormholes;
  std::vector<int> verified, no_path;
  std::vector<std::pair<int, int>> links;
  int sectors_written = 0;
  std::vector<int> ports_written;
  int ports_done = 0;

  void Begin(Stage s) override { stages.push_back(s); }
  void Wormhole(int from, int to) override { wormholes.emplace_back(from, to); }
  void Verifying(int target) override { verified.push_back(target); }
  void NoPath(int target) override { no_path.push_back(target); }
  void Linked(int target, int partner) override { links.emplace_back(target, partner); }
  void SectorWritten(int) override { ++sectors_written; }
  void PortWritten(int port, const std::array<double, 3>&, const std::string&) override { ports_written.push_back(port); }
  void PortsWritten() override { ++ports_done; }
};

// The standard layout of KT-INIT: 50 players, 1000 sectors, 300 ports, 75 planets.
struct UniverseLayout {
  int LastPlayerRec = 51;
  int LastSectorRec = 1051;
  int LastPortRec = 1351;
  int LastPlanetRec = 1426;
};

// The warp slots of every sector as read from the records: [sector][slot 1-6].
std::vector<std::array<int, 7>> ReadWarps(const DataFile& file, const UniverseLayout& layout);

// Sectors from which sector 1 cannot be reached along the sectors' own warps
// (the game's consistency check).
using kt::SectorsCutOffFromSectorOne;

// Checks with gtest expectations every invariant a generated universe must
// keep; `day` is the day number of its creation.
void ExpectUniverseInvariants(const DataFile& file, const RecordingProgress& progress, const UniverseLayout& layout,
                              int hq, int day);

}  // namespace kt::testing
