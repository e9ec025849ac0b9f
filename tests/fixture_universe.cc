/*
 * Builds a small ktdata.dat for tests. DefaultConfig packs the record ranges back to back after
 * the configuration in record 1: players, then sectors, ports and planets. The constructor writes
 * every record up to the last planet and then stores the configuration. Each getter reads one
 * record and decodes it. Each Put method re-reads the stored record and encodes over it, so only
 * the typed fields change. Sector, port and team numbers become record numbers through config_, so
 * SetConfig keeps config_ and record 1 in step.
 */
#include "tests/fixture_universe.h"

namespace kt::testing {

ConfigRecord DefaultConfig(const UniverseSize& size) {
  ConfigRecord c;
  c.ScoreboardPath = "KTSCORE.ASC";
  c.ScoreboardPathLength = 11;
  c.StartYear = 26;
  c.TurnsPerDay = 500;
  // Record 1 is the configuration, so the default 5 players fill records 2..6. The default bounds
  // then give 26, 30 and 33 as the last sector, port and planet records.
  c.LastPlayerRec = size.players + 1;
  c.LastSectorRec = c.LastPlayerRec + size.sectors;
  c.LastPortRec = c.LastSectorRec + size.ports;
  c.LastPlanetRec = c.LastPortRec + size.planets;
  c.StartFighters = 25;
  c.StartCredits = 1005;
  c.StartHolds = 10;
  c.DeleteAfterDays = 14;
  c.LocalEcho = -1;
  c.LotteryPlays = 3;
  c.GenesisPorts = 200;
  c.XannorHQ = size.sectors;
  c.MaxHolds = 1000;
  c.FileStamp = 6324;
  return c;
}

void WriteGameFile(ConfigRecord c) {
  // The size's own bounds are replaced by the fixed layout. With the default 5 players,
  // LastPlayerRec is 6, so the last sector, port and planet records are 1006, 1306 and 1381.
  c.LastSectorRec = c.LastPlayerRec + 1000;
  c.LastPortRec = c.LastSectorRec + 300;
  c.LastPlanetRec = c.LastPortRec + 75;
  DataFile f;
  f.Open(kDataFileName);
  // Truncating first keeps records from an earlier, longer file from surviving past the new end.
  f.Truncate();
  Record config;
  EncodeConfig(c, config);
  f.WriteRecord(1, config);
  for (int n = 2; n <= c.LastPlanetRec; ++n) f.WriteRecord(n, Record{});
}

FixtureUniverse::FixtureUniverse(const UniverseSize& size) : config_(DefaultConfig(size)) {
  file_.Open();
  file_.Truncate();
  // Only records 2 and up are written here; record 1 is written by SetConfig afterwards.
  for (int n = 2; n <= config_.LastPlanetRec; ++n) {
    Record r;
    SetText(r, "");
    file_.WriteRecord(n, r);
  }
  SetConfig(config_);
}

void FixtureUniverse::SetConfig(const ConfigRecord& c) {
  config_ = c;
  // Encoding onto the stored record 1 changes only what EncodeConfig writes.
  Record r = file_.ReadRecord(1);
  EncodeConfig(c, r);
  file_.WriteRecord(1, r);
}

// Each add reads and writes its sector, so a second warp to the same sector sees the first one. A
// sector with no zero slot gets no new warp.
void FixtureUniverse::Link(int a, std::initializer_list<int> to) {
  auto add = [&](int from, int dest) {
    SectorRecord s = Sector(from);
    for (double& w : s.Warps) {
      if (w == 0) {
        w = dest;
        break;
      }
    }
    PutSector(from, s);
  };
  for (int b : to) {
    add(a, b);
    add(b, a);
  }
}

void FixtureUniverse::SetWarps(int sector, std::initializer_list<int> warps) {
  SectorRecord s = Sector(sector);
  // Every slot is cleared first, so slots past the given list stay 0.
  s.Warps = {};
  size_t i = 0;
  for (int w : warps) s.Warps[i++] = w;
  PutSector(sector, s);
}

PlayerRecord FixtureUniverse::Player(int record) { return DecodePlayer(file_.ReadRecord(record)); }

void FixtureUniverse::PutPlayer(int record, const PlayerRecord& p) {
  Record r = file_.ReadRecord(record);
  EncodePlayer(p, r);
  file_.WriteRecord(record, r);
}

PlayerRecord FixtureUniverse::AddPlayer(int record, const std::string& alias, int sector) {
  // Starts from a fresh PlayerRecord, not the stored one, so any field not set here takes its
  // default.
  PlayerRecord p;
  p.Alias = alias;
  p.NameLength = static_cast<double>(alias.size());
  p.TurnsLeft = config_.TurnsPerDay;
  p.Shields = 1000;
  p.Sector = sector;
  p.Fighters = config_.StartFighters;
  p.Holds = config_.StartHolds;
  p.Credits = config_.StartCredits;
  p.SensorRobots = 25;
  p.Missiles = 1;
  p.Cloak = -3;
  PutPlayer(record, p);
  return p;
}

SectorRecord FixtureUniverse::Sector(int s) { return DecodeSector(file_.ReadRecord(config_.SectorRecord(s))); }

void FixtureUniverse::PutSector(int s, const SectorRecord& rec) {
  Record r = file_.ReadRecord(config_.SectorRecord(s));
  EncodeSector(rec, r);
  file_.WriteRecord(config_.SectorRecord(s), r);
}

PortRecord FixtureUniverse::Port(int p) { return DecodePort(file_.ReadRecord(config_.PortRecord(p))); }

void FixtureUniverse::PutPort(int p, const PortRecord& rec) {
  Record r = file_.ReadRecord(config_.PortRecord(p));
  EncodePort(rec, r);
  file_.WriteRecord(config_.PortRecord(p), r);
}

void FixtureUniverse::AddPort(int p, int s, const std::string& name, int port_class) {
  // The stored port is read first, so fields not set here keep their values.
  PortRecord port = Port(p);
  port.Name = name;
  port.NameLength = static_cast<double>(name.size());
  port.Class = port_class;
  port.Sector = s;
  for (int c = 0; c < 3; ++c) {
    port.Production[c] = 100;
    port.TradeStatus[c] = -50;
  }
  // Class 1 maps to index 2, class 2 to index 1 and class 3 to index 0. port_class must therefore
  // be 1, 2 or 3.
  port.TradeStatus[static_cast<size_t>(3 - port_class)] = 50;  // class 1 sells equipment, 3 ore
  PutPort(p, port);
  SectorRecord sector = Sector(s);
  // The sector is pointed back at the port, so each side names the other.
  sector.Port = p;
  PutSector(s, sector);
}

// A team number is mapped to a record with the same SectorRecord mapping that sectors use.
TeamRecord FixtureUniverse::Team(int t) { return DecodeTeam(file_.ReadRecord(config_.SectorRecord(t))); }

void FixtureUniverse::PutTeam(int t, const TeamRecord& rec) {
  Record r = file_.ReadRecord(config_.SectorRecord(t));
  EncodeTeam(rec, r);
  file_.WriteRecord(config_.SectorRecord(t), r);
}

}  // namespace kt::testing
