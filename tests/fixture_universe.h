#pragma once
// A small hand-made universe in ktdata.dat for tests: a configuration record
// with chosen bounds, then free players, empty sectors, ports and planets.

#include <initializer_list>
#include <string>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/records.h"

namespace kt::testing {

struct UniverseSize {
  int players = 5;   // player records 2..players+1
  int sectors = 20;
  int ports = 4;
  int planets = 3;
};

// The default settings a new game gets, with the given bounds.
ConfigRecord DefaultConfig(const UniverseSize& size);

// Writes ktdata.dat in the current directory with the settings of `c` and
// the game's fixed layout after its player records (1000 sectors, 300 ports,
// 75 planets, all empty): a file every program accepts.
void WriteGameFile(ConfigRecord c);

class FixtureUniverse {
 public:
  // Writes every record of an empty universe into ktdata.dat in the current directory.
  explicit FixtureUniverse(const UniverseSize& size = {});

  DataFile& file() { return file_; }
  const ConfigRecord& config() const { return config_; }
  void SetConfig(const ConfigRecord& c);

  // Two-way warps between a and each of `to`, in the first empty slots.
  void Link(int a, std::initializer_list<int> to);
  // One-way warps of a sector, slot by slot (0 = empty).
  void SetWarps(int sector, std::initializer_list<int> warps);

  PlayerRecord Player(int record);
  void PutPlayer(int record, const PlayerRecord& p);
  // A living player with a ship in `sector`.
  PlayerRecord AddPlayer(int record, const std::string& alias, int sector = 1);

  SectorRecord Sector(int s);
  void PutSector(int s, const SectorRecord& rec);
  PortRecord Port(int p);
  void PutPort(int p, const PortRecord& rec);
  // Places port p in sector s.
  void AddPort(int p, int s, const std::string& name, int port_class);
  TeamRecord Team(int t);
  void PutTeam(int t, const TeamRecord& rec);

 private:
  DataFile file_;
  ConfigRecord config_;
};

}  // namespace kt::testing
