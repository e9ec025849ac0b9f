#include "tests/universe_consistency.h"

#include <gtest/gtest.h>

#include <map>

#include "gamedata/fields.h"
#include "gamedata/records.h"

namespace kt::testing {

namespace {

std::string Num(double v) { return std::to_string(v); }

}  // namespace

std::vector<std::string> UniverseInconsistencies(const DataFile& data, const ConfigRecord& config,
                                                 const std::vector<int>* player_sectors) {
  std::vector<std::string> faults;
  auto player = [&](int r) { return DecodePlayer(data.ReadRecord(r)); };
  auto is_player = [&](double owner) { return owner >= 2 && owner <= config.LastPlayerRec; };

  std::map<int, int> ports_by_owner;
  for (int port = 1; port <= config.Ports(); ++port) {
    PortRecord p = DecodePort(data.ReadRecord(config.PortRecord(port)));
    if (p.Owner == 0) continue;
    if (!is_player(p.Owner)) {
      faults.push_back("port " + std::to_string(port) + " has owner " + Num(p.Owner));
      continue;
    }
    ++ports_by_owner[static_cast<int>(p.Owner)];
  }

  for (int r = 2; r <= config.LastPlayerRec; ++r) {
    PlayerRecord p = player(r);
    const std::string who = "player " + std::to_string(r);
    if (p.PortsOwned != ports_by_owner[r])
      faults.push_back(who + " counts " + Num(p.PortsOwned) + " ports but owns " + std::to_string(ports_by_owner[r]));
    if (p.IsDead() && p.Sector != 0) faults.push_back(who + " is dead in sector " + Num(p.Sector));
    if ((p.IsDead() || p.IsFree()) && player_sectors && static_cast<size_t>(r) < player_sectors->size() &&
        (*player_sectors)[static_cast<size_t>(r)] != 0)
      faults.push_back(who + " is dead or free but his sector entry is " +
                       std::to_string((*player_sectors)[static_cast<size_t>(r)]));
    if (p.Team != 0) {
      if (p.Team < 1 || p.Team > team_field::kTeamCount) {
        faults.push_back(who + " has team " + Num(p.Team));
        continue;
      }
      TeamRecord t = DecodeTeam(data.ReadRecord(config.SectorRecord(static_cast<int>(p.Team))));
      bool listed = false;
      for (double m : t.Members) listed = listed || m == r;
      if (!listed) faults.push_back(who + " has team " + Num(p.Team) + " but no slot there");
    }
  }

  const int teams = std::min(team_field::kTeamCount, config.Sectors());
  for (int t = 1; t <= teams; ++t) {
    TeamRecord team = DecodeTeam(data.ReadRecord(config.SectorRecord(t)));
    for (double m : team.Members) {
      if (m == 0) continue;
      const std::string slot = "team " + std::to_string(t) + " slot " + Num(m);
      if (!is_player(m)) {
        faults.push_back(slot + " names no player record");
        continue;
      }
      PlayerRecord p = player(static_cast<int>(m));
      if (p.Team != t) faults.push_back(slot + " but that player's team is " + Num(p.Team));
      if (p.IsDead() || p.IsFree()) faults.push_back(slot + " names a dead or free player");
    }
  }

  for (int s = 1; s <= config.Sectors(); ++s) {
    SectorRecord sec = DecodeSector(data.ReadRecord(config.SectorRecord(s)));
    if (sec.Fighters < 0) faults.push_back("sector " + std::to_string(s) + " holds " + Num(sec.Fighters) + " fighters");
    if (sec.Mines < 0) faults.push_back("sector " + std::to_string(s) + " holds " + Num(sec.Mines) + " mines");
    if (!is_player(sec.FighterOwner) || sec.Fighters <= 0) continue;
    PlayerRecord p = player(static_cast<int>(sec.FighterOwner));
    if (p.IsDead() || p.IsFree())
      faults.push_back("sector " + std::to_string(s) + " holds fighters of dead or free player " + Num(sec.FighterOwner));
  }
  return faults;
}

void ExpectUniverseConsistent(const DataFile& data, const ConfigRecord& config, const std::vector<int>* player_sectors) {
  for (const std::string& fault : UniverseInconsistencies(data, config, player_sectors)) ADD_FAILURE() << fault;
}

}  // namespace kt::testing
