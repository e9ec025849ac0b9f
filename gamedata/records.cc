/*
 * Converts the player, sector, team, port and planet views to and from the shared record layout,
 * using each kind's field offsets. Decoders of named kinds read the name length first, then cut
 * the text field to it. Encoders write text, then numbers, into an existing record and leave any
 * byte they do not name as it was. SetNumber may throw, so an encoder that fails part way leaves
 * its earlier fields already changed.
 */
#include "gamedata/records.h"

#include "gamedata/fields.h"

namespace kt {

PlayerRecord DecodePlayer(const Record& r) {
  // The alias is the first NameLength bytes of the text field, so a length of 7 yields 7
  // characters whatever padding follows.
  PlayerRecord p = DecodePlayerNumbers(r);
  p.Alias = GetText(r, p.NameLength);
  return p;
}

// Reads the numbers only; Alias is left as PlayerRecord sets it by default.
PlayerRecord DecodePlayerNumbers(const Record& r) {
  using namespace player_field;
  PlayerRecord p;
  p.NameLength = GetNumber(r, kNameLength);
  p.LastCallDay = GetNumber(r, kLastCallDay);
  p.KilledBy = GetNumber(r, kKilledBy);
  p.TurnsLeft = GetNumber(r, kTurnsLeft);
  p.Shields = GetNumber(r, kShields);
  p.Sector = GetNumber(r, kSector);
  p.Fighters = GetNumber(r, kFighters);
  p.Holds = GetNumber(r, kHolds);
  for (int c = 0; c < 3; ++c) p.Cargo[c] = GetNumber(r, Cargo(c));
  p.Credits = GetNumber(r, kCredits);
  p.Team = GetNumber(r, kTeam);
  p.SensorRobots = GetNumber(r, kSensorRobots);
  p.Missiles = GetNumber(r, kMissiles);
  p.PreviousSector = GetNumber(r, kPreviousSector);
  p.LotteryPlays = GetNumber(r, kLotteryPlays);
  p.Score = GetNumber(r, kScore);
  p.PortsOwned = GetNumber(r, kPortsOwned);
  p.GroundForces = GetNumber(r, kGroundForces);
  p.Cloak = GetNumber(r, kCloak);
  p.Mines = GetNumber(r, kMines);
  return p;
}

void EncodePlayer(const PlayerRecord& p, Record& r) {
  using namespace player_field;
  // The name length is written from p.NameLength, not from Alias, so the caller must keep the two
  // in step. SetText always writes all 41 bytes.
  SetText(r, p.Alias);
  SetNumber(r, kLastCallDay, p.LastCallDay);
  SetNumber(r, kKilledBy, p.KilledBy);
  SetNumber(r, kTurnsLeft, p.TurnsLeft);
  SetNumber(r, kShields, p.Shields);
  SetNumber(r, kSector, p.Sector);
  SetNumber(r, kFighters, p.Fighters);
  SetNumber(r, kHolds, p.Holds);
  for (int c = 0; c < 3; ++c) SetNumber(r, Cargo(c), p.Cargo[c]);
  SetNumber(r, kCredits, p.Credits);
  SetNumber(r, kNameLength, p.NameLength);
  SetNumber(r, kTeam, p.Team);
  SetNumber(r, kSensorRobots, p.SensorRobots);
  SetNumber(r, kMissiles, p.Missiles);
  SetNumber(r, kPreviousSector, p.PreviousSector);
  SetNumber(r, kLotteryPlays, p.LotteryPlays);
  SetNumber(r, kScore, p.Score);
  SetNumber(r, kPortsOwned, p.PortsOwned);
  SetNumber(r, kGroundForces, p.GroundForces);
  SetNumber(r, kCloak, p.Cloak);
  SetNumber(r, kMines, p.Mines);
}

// Sectors have no text: DecodeSector reads only numbers, and EncodeSector leaves the text field
// untouched.
SectorRecord DecodeSector(const Record& r) {
  using namespace sector_field;
  SectorRecord s;
  // Warp slots are numbered from 1 in the record and from 0 in Warps.
  for (int slot = 1; slot <= kWarpSlots; ++slot) s.Warps[slot - 1] = GetNumber(r, WarpSlot(slot));
  s.Port = GetNumber(r, kPort);
  s.Fighters = GetNumber(r, kFighters);
  s.FighterOwner = GetNumber(r, kFighterOwner);
  s.Planet = GetNumber(r, kPlanet);
  s.XannorGroup = GetNumber(r, kXannorGroup);
  s.Mines = GetNumber(r, kMines);
  return s;
}

void EncodeSector(const SectorRecord& s, Record& r) {
  using namespace sector_field;
  for (int slot = 1; slot <= kWarpSlots; ++slot) SetNumber(r, WarpSlot(slot), s.Warps[slot - 1]);
  SetNumber(r, kPort, s.Port);
  SetNumber(r, kFighters, s.Fighters);
  SetNumber(r, kFighterOwner, s.FighterOwner);
  SetNumber(r, kPlanet, s.Planet);
  SetNumber(r, kXannorGroup, s.XannorGroup);
  SetNumber(r, kMines, s.Mines);
}

TeamRecord DecodeTeam(const Record& r) {
  using namespace team_field;
  TeamRecord t;
  t.NameLength = GetNumber(r, kNameLength);
  // As for players, the name is cut to the stored length, which is why NameLength is decoded
  // first.
  t.Name = GetText(r, t.NameLength);
  t.Captain = GetNumber(r, kCaptain);
  for (int slot = 1; slot <= kMemberSlots; ++slot) t.Members[slot - 1] = GetNumber(r, MemberSlot(slot));
  // The password is raw bytes, not an MBF number.
  t.Password = GetRawBytes(r, kPassword, kPasswordSize);
  return t;
}

void EncodeTeam(const TeamRecord& t, Record& r) {
  using namespace team_field;
  SetText(r, t.Name);
  SetNumber(r, kNameLength, t.NameLength);
  SetNumber(r, kCaptain, t.Captain);
  for (int slot = 1; slot <= kMemberSlots; ++slot) SetNumber(r, MemberSlot(slot), t.Members[slot - 1]);
  // A password shorter than its field is padded with blanks.
  SetRawBytes(r, kPassword, t.Password, kPasswordSize);
}

PortRecord DecodePort(const Record& r) {
  using namespace port_field;
  PortRecord p;
  p.NameLength = GetNumber(r, kNameLength);
  p.Name = GetText(r, p.NameLength);
  p.Class = GetNumber(r, kClass);
  p.RefreshDay = GetNumber(r, kRefreshDay);
  // Each of the three commodities has its own units, production and trade-status fields.
  for (int c = 0; c < 3; ++c) {
    p.Units[c] = GetNumber(r, Units(c));
    p.Production[c] = GetNumber(r, Production(c));
    p.TradeStatus[c] = GetNumber(r, TradeStatus(c));
  }
  p.Treasury = GetNumber(r, kTreasury);
  p.Sector = GetNumber(r, kSector);
  p.Owner = GetNumber(r, kOwner);
  p.RefreshMinute = GetNumber(r, kRefreshMinute);
  return p;
}

void EncodePort(const PortRecord& p, Record& r) {
  using namespace port_field;
  SetText(r, p.Name);
  SetNumber(r, kClass, p.Class);
  SetNumber(r, kRefreshDay, p.RefreshDay);
  for (int c = 0; c < 3; ++c) {
    SetNumber(r, Units(c), p.Units[c]);
    SetNumber(r, Production(c), p.Production[c]);
    SetNumber(r, TradeStatus(c), p.TradeStatus[c]);
  }
  SetNumber(r, kNameLength, p.NameLength);
  SetNumber(r, kTreasury, p.Treasury);
  SetNumber(r, kSector, p.Sector);
  SetNumber(r, kOwner, p.Owner);
  SetNumber(r, kRefreshMinute, p.RefreshMinute);
}

PlanetRecord DecodePlanet(const Record& r) {
  using namespace planet_field;
  PlanetRecord p;
  p.NameLength = GetNumber(r, kNameLength);
  p.Name = GetText(r, p.NameLength);
  p.UpdateDay = GetNumber(r, kUpdateDay);
  for (int c = 0; c < 3; ++c) {
    p.Production[c] = GetNumber(r, Production(c));
    p.Stock[c] = GetNumber(r, Stock(c));
  }
  p.Missiles = GetNumber(r, kMissiles);
  p.Owner = GetNumber(r, kOwner);
  p.GroundForces = GetNumber(r, kGroundForces);
  p.UpdateMinute = GetNumber(r, kUpdateMinute);
  p.Bank = GetNumber(r, kBank);
  p.Mines = GetNumber(r, kMines);
  p.Fighters = GetNumber(r, kFighters);
  return p;
}

void EncodePlanet(const PlanetRecord& p, Record& r) {
  SetText(r, p.Name);
  // Name first, then every number, NameLength included.
  EncodePlanetNumbers(p, r);
}

// Writes every planet number but leaves the text field as it is. NameLength is written too, so it
// must still match the stored name.
void EncodePlanetNumbers(const PlanetRecord& p, Record& r) {
  using namespace planet_field;
  SetNumber(r, kUpdateDay, p.UpdateDay);
  for (int c = 0; c < 3; ++c) {
    SetNumber(r, Production(c), p.Production[c]);
    SetNumber(r, Stock(c), p.Stock[c]);
  }
  SetNumber(r, kMissiles, p.Missiles);
  SetNumber(r, kOwner, p.Owner);
  SetNumber(r, kGroundForces, p.GroundForces);
  SetNumber(r, kNameLength, p.NameLength);
  SetNumber(r, kUpdateMinute, p.UpdateMinute);
  SetNumber(r, kBank, p.Bank);
  SetNumber(r, kMines, p.Mines);
  SetNumber(r, kFighters, p.Fighters);
}

}  // namespace kt
