#pragma once
// A game folder made by the real KT-INIT, with helpers to put players and
// faults into its records, and KTSYSOP run in-process on it.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "sysop/sysop.h"
#include "tests/game_folder.h"
#include "tests/temp_dir.h"

namespace kt::testing {

struct SysopRun {
  int status = -1;
  std::string out, err;
};

class SysopGameTest : public ::testing::Test {
 public:  // the table-driven tests plant faults through these
  void SetUp() override { NewGame(); }

  // A new game folder from KT-INIT, the old one removed.
  void NewGame() {
    file_.Close();
    dir_.reset();
    dir_ = std::make_unique<ScopedTempDir>();
    MakeGameFolder();
    file_.OpenExisting();
    config_ = DecodeConfig(file_.ReadRecord(1));
  }

  // KTSYSOP with these words, `input` on its standard input.
  SysopRun Sysop(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    SysopIo io{in, out, err, clock_};
    SysopRun run;
    run.status = RunSysop(args, io);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  const ConfigRecord& config() const { return config_; }
  // After a command that replaced ktdata.dat (delete).
  void Reopen() {
    file_.Close();
    file_.OpenExisting();
  }
  int Today() { return DayNumber(config_.BaseYear(), clock_.Today()); }

  Record Rec(int n) { return file_.ReadRecord(n); }
  void Put(int n, const Record& r) { file_.WriteRecord(n, r); }
  PlayerRecord Player(int r) { return DecodePlayer(Rec(r)); }
  void PutPlayer(int r, const PlayerRecord& p) { Edit(r, [&](Record& rec) { EncodePlayer(p, rec); }); }
  SectorRecord Sector(int s) { return DecodeSector(Rec(config_.SectorRecord(s))); }
  void PutSector(int s, const SectorRecord& v) { Edit(config_.SectorRecord(s), [&](Record& rec) { EncodeSector(v, rec); }); }
  PortRecord Port(int p) { return DecodePort(Rec(config_.PortRecord(p))); }
  void PutPort(int p, const PortRecord& v) { Edit(config_.PortRecord(p), [&](Record& rec) { EncodePort(v, rec); }); }
  PlanetRecord Planet(int n) { return DecodePlanet(Rec(config_.PlanetRecord(n))); }
  void PutPlanet(int n, const PlanetRecord& v) { Edit(config_.PlanetRecord(n), [&](Record& rec) { EncodePlanet(v, rec); }); }
  TeamRecord Team(int t) { return DecodeTeam(Rec(config_.SectorRecord(t))); }
  void PutTeam(int t, const TeamRecord& v) { Edit(config_.SectorRecord(t), [&](Record& rec) { EncodeTeam(v, rec); }); }
  void SetField(int n, int offset, double value) { Edit(n, [&](Record& rec) { SetNumber(rec, offset, value); }); }

  template <typename F>
  void Edit(int n, F change) {
    Record r = Rec(n);
    change(r);
    Put(n, r);
  }

  // A living player with a new ship in `sector`, and his line in the alias file.
  PlayerRecord AddPlayer(int r, const std::string& alias, const std::string& real_first, const std::string& real_last,
                         int sector = 1) {
    // The game keeps a one-word alias with the blank after it.
    const size_t blank = alias.find(' ');
    const std::string first = alias.substr(0, blank), rest = blank == std::string::npos ? "" : alias.substr(blank + 1);
    PlayerRecord p;
    p.Alias = first + " " + rest;
    p.NameLength = static_cast<double>(p.Alias.size());
    p.LastCallDay = Today();
    p.TurnsLeft = 500;
    p.Shields = 1000;
    p.Sector = sector;
    p.Fighters = 25;
    p.Holds = 10;
    p.Credits = 1005;
    p.SensorRobots = 25;
    p.Missiles = 1;
    p.Cloak = -3;
    PutPlayer(r, p);
    AppendAlias({real_first, real_last, first, rest});
    return p;
  }

  // Port p owned by player r (his count raised).
  void GivePort(int p, int r) {
    PortRecord port = Port(p);
    port.Owner = r;
    PutPort(p, port);
    PlayerRecord o = Player(r);
    o.PortsOwned += 1;
    PutPlayer(r, o);
  }

  // A created planet owned by `owner` in sector `s`.
  void MakePlanet(int n, const std::string& name, int owner, int s) {
    PlanetRecord p;
    p.Name = name;
    p.NameLength = static_cast<double>(name.size());
    p.Owner = owner;
    p.Production = {100, 100, 100};
    p.Bank = 5000;
    PutPlanet(n, p);
    SectorRecord sec = Sector(s);
    sec.Planet = n;
    PutSector(s, sec);
  }

  // A sector of the universe without a port, planet or fighters, above the
  // Xannor's first sectors.
  int QuietSector(int from) {
    for (int s = from;; ++s) {
      SectorRecord sec = Sector(s);
      if (sec.Port == 0 && sec.Planet == 0 && sec.Fighters == 0 && s != config_.XannorSector()) return s;
    }
  }

  // The lines of an output that contain `text`.
  static bool Has(const std::string& output, const std::string& text) {
    return output.find(text) != std::string::npos;
  }

  std::unique_ptr<ScopedTempDir> dir_;
  FixedClock clock_{SystemClock().Today(), 12 * 3600};  // KT-INIT counts days from this year
  DataFile file_;
  ConfigRecord config_;
};

}  // namespace kt::testing
