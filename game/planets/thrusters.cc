#include "game/planets/thrusters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/game.h"
#include "game/planets/planet.h"
#include "game/play/movement.h"
#include "game/play/sector_display.h"
#include "game/play/turns.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/typed_number.h"

namespace kt {

namespace {

constexpr double kThrusterTurns = 10;
constexpr double kStressChance = 0.995;  // a draw above this blows the planet up
constexpr int kWanderer = 1;
// Draws for a free sector before The Wanderer takes the first free one.
constexpr int kWandererTriesPerSector = 100;

bool HasPlanet(Game& g, int s) {
  return g.data().GetNumber(g.config().SectorRecord(s), sector_field::kPlanet) > 0;
}

void SetSectorPlanet(Game& g, int s, double planet) {
  g.data().SetNumber(g.config().SectorRecord(s), sector_field::kPlanet, planet);
}

// Where The Wanderer reappears: a random sector without a planet (`here`
// counts as free, its planet is on the way out). After many vain draws the
// first free sector, so that a crowded universe cannot hold the move up.
int WandererSector(Game& g, int here) {
  Session& io = g.io;
  const int n = SectorCount(g);
  auto free = [&](int s) { return s == here || !HasPlanet(g, s); };
  for (int tries = 0; tries < kWandererTriesPerSector * n; ++tries) {
    const int s = RandomInt(io.random, io.clock, n);
    if (free(s)) return s;
  }
  for (int s = 1; s <= n; ++s)
    if (free(s)) return s;
  return here;
}

void Explode(Game& g, int here, int rec, const std::string& name) {
  Session& io = g.io;
  LoadPlayer(g);
  const double fighters = std::clamp(std::floor(g.Ship.Fighters), 0.0, 1e9);
  const int loss = NestedRandom(io.random, io.clock, 2, static_cast<int>(fighters));
  // The sector lets go of the planet before its record is freed, so that no
  // sector ever names a free planet.
  RecordTransaction explosion(g.data());
  SetSectorPlanet(g, here, 0);
  Record r = g.data().ReadRecord(rec);
  for (int i = 0; i < 4; ++i) r.bytes[static_cast<size_t>(i)] = 0;
  SetNumber(r, planet_field::kNameLength, 0);
  g.data().WriteRecord(rec, r);
  if (loss > 0) SetPlayerField(g, player_field::kFighters, g.Ship.Fighters - loss);
  explosion.Commit();

  SendLine(io, "");
  SendLine(io, "The stress was too much! PLANET " + name + " EXPLODED!");
  AppendNews("Planet " + name + " EXPLODED while being moved by " + g.PlayerName + "!!!");
  PlayTune(io, 3);
  if (loss > 0) {
    SendLine(io, "You lost" + NumberText(loss) + " fighters in the explosion!");
    AppendNews(g.PlayerName + " lost" + NumberText(loss) + " fighters in the explosion!");
  }
}

}  // namespace

bool MovePlanet(Game& g, const std::array<int, 6>& warps, double destination, int here) {
  Session& io = g.io;
  SendLine(io, "");
  const int rec = SectorPlanetRecord(g, here);
  if (destination == 0 || destination == here || rec == 0) {
    SendLine(io, "OK, we'll leave it here!");
    return true;
  }
  const int planet = rec - g.config().LastPortRecord();
  if (planet == g.config().Planets()) {
    SendLine(io, "No way! We don't want no trouble from no Xannor " + io.FirstName + "!");
    SendLine(io, "(Xannoron Movers, We're MOVEers not FIGHTers.)");
    return true;
  }
  // Compared as typed: a fraction matches no warp.
  if (std::find(warps.begin(), warps.end(), destination) == warps.end()) {
    SendLine(io, "You can't move it there from here!");
    return true;
  }
  const int to = static_cast<int>(destination);
  const bool occupied = HasPlanet(g, to);
  if (occupied) SendLine(io, "There is already a planet in that sector!");
  const std::string name = ReadPlanet(g, rec).Name;
  const bool stress = io.random.Next() > kStressChance;
  if (occupied || stress) {
    Explode(g, here, rec, name);
    return false;
  }
  const int new_sector = planet == kWanderer ? WandererSector(g, here) : to;
  RecordTransaction move(g.data());
  LoadPlayer(g);
  // The turns are paid first; the planet leaves its sector before it is
  // placed in the new one, so that no two sectors ever hold it.
  SetPlayerField(g, player_field::kTurnsLeft, g.Ship.TurnsLeft - (kThrusterTurns - 1));
  SetSectorPlanet(g, here, 0);
  SetSectorPlanet(g, new_sector, planet);
  move.Commit();
  if (planet == kWanderer) {
    SendLine(io, "The Wanderer vanishes from your sensors!");
  } else {
    SendLine(io, "");
    SendLine(io, name + " moved! (Xannoron Movers, we move anyTHING, anyWHERE!)");
    PlayTune(io, 4);
  }
  return false;
}

std::optional<Next> PlanetThrusters(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  if (g.Ship.TurnsLeft < kThrusterTurns) {
    Alert(io, "Not enough turns left!");
    PrintBlank(io);
    return std::nullopt;
  }
  PrintLineAfterBlank(io, "Moving planets costs 10 turns.");
  const SectorRecord sector = DecodeSector(g.data().ReadRecord(g.SectorRec));
  std::array<int, 6> warps{};
  for (size_t i = 0; i < warps.size(); ++i) warps[i] = StoredRecord(sector.Warps[i]);
  ShowSector(g, warps, false);
  Prompt(io, "Move planet to what sector? ");
  const double destination = NumericValue(ReadNumberText(io));
  LoadPlayer(g);
  if (MovePlanet(g, warps, destination, g.Sector)) return std::nullopt;
  return FlyTo(g, static_cast<int>(destination));
}

}  // namespace kt
