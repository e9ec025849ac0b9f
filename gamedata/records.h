#pragma once
// Plain views of the player, sector, team, port and planet records. Decode
// reads every field a kind defines; Encode writes them into an existing
// record and leaves the bytes the kind does not define (reserved fields,
// the other overlay) as they were.

#include <array>
#include <string>

#include "gamedata/record.h"

namespace kt {

struct PlayerRecord {
  std::string Alias;  // first NameLength characters
  double LastCallDay = 0;
  double KilledBy = 0;
  double TurnsLeft = 0;
  double Shields = 0;
  double Sector = 0;
  double Fighters = 0;
  double Holds = 0;
  std::array<double, 3> Cargo{};  // ore, organics, equipment
  double Credits = 0;
  double NameLength = 0;
  double Team = 0;
  double SensorRobots = 0;
  double Missiles = 0;
  double PreviousSector = 0;
  double LotteryPlays = 0;
  double Score = 0;
  double PortsOwned = 0;
  double GroundForces = 0;
  double Cloak = 0;
  double Mines = 0;

  bool IsFree() const { return NameLength < 1; }
  bool IsDead() const { return KilledBy != 0; }
};
PlayerRecord DecodePlayer(const Record& r);
// DecodePlayer without the alias (no text made): for passes over thousands
// of players that use only their numbers.
PlayerRecord DecodePlayerNumbers(const Record& r);
void EncodePlayer(const PlayerRecord& p, Record& r);

struct SectorRecord {
  std::array<double, 6> Warps{};  // destination per slot; 0 = empty
  double Port = 0;
  double Fighters = 0;
  double FighterOwner = 0;
  double Planet = 0;
  double XannorGroup = 0;  // sectors 1-20: group position; sector 21: last victor
  double Mines = 0;
};
SectorRecord DecodeSector(const Record& r);
void EncodeSector(const SectorRecord& s, Record& r);

// Team t lives in the record of sector t (1..50), beside the sector's fields.
struct TeamRecord {
  std::string Name;
  double NameLength = 0;
  double Captain = 0;
  std::array<double, 4> Members{};
  std::string Password;  // four bytes of text

  bool IsFree() const { return Members[0] == 0 && Members[1] == 0 && Members[2] == 0 && Members[3] == 0; }
};
TeamRecord DecodeTeam(const Record& r);
void EncodeTeam(const TeamRecord& t, Record& r);

struct PortRecord {
  std::string Name;
  double Class = 0;  // 1 sells equipment, 2 organics, 3 ore
  double RefreshDay = 0;
  std::array<double, 3> Units{};
  std::array<double, 3> Production{};
  std::array<double, 3> TradeStatus{};  // below 0 buys, above 0 sells
  double NameLength = 0;
  double Treasury = 0;
  double Sector = 0;
  double Owner = 0;
  double RefreshMinute = 0;
};
PortRecord DecodePort(const Record& r);
void EncodePort(const PortRecord& p, Record& r);

struct PlanetRecord {
  std::string Name;
  double UpdateDay = 0;
  std::array<double, 3> Production{};
  std::array<double, 3> Stock{};
  double Missiles = 0;
  double Owner = 0;
  double GroundForces = 0;
  double NameLength = 0;  // 0 = free
  double UpdateMinute = 0;
  double Bank = 0;
  double Mines = 0;
  double Fighters = 0;

  bool IsFree() const { return NameLength == 0; }
};
PlanetRecord DecodePlanet(const Record& r);
void EncodePlanet(const PlanetRecord& p, Record& r);
// Every field but the name, whose stored bytes stay as they are (a planet
// changed in play keeps its name bytes past the name's length).
void EncodePlanetNumbers(const PlanetRecord& p, Record& r);

}  // namespace kt
