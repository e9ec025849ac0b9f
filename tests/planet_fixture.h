#pragma once
// A small universe for the planet tests: planets 1 (The Wanderer) to 4 (the
// Xannor planet), the player in sector 3 with warps to 4 and 5, and helpers
// to place planets and to check what the universe holds afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "tests/game_harness.h"
#include "tests/universe_consistency.h"

namespace kt::testing {

constexpr int kPilot = 2;
constexpr int kRival = 3;
constexpr int kHome = 3;  // the pilot's sector
constexpr int kLastPlanet = 4;

class PlanetFixture : public ::testing::Test {
 protected:
  PlanetFixture() : h_(UniverseSize{5, 20, 4, kLastPlanet}) {
    h_.universe().Link(kHome, {4, 5});
    h_.universe().AddPlayer(kPilot, "Star Lord", kHome);
    h_.universe().AddPlayer(kRival, "Dark Star", 9);
  }

  double Today() { return DayNumber(h_.universe().config().BaseYear(), h_.clock().Today()); }

  // A planet up to date at the harness's start (12:00), owned by `owner`.
  PlanetRecord Planet(const std::string& name, int owner, double forces) {
    PlanetRecord p;
    p.Name = name;
    p.NameLength = static_cast<double>(name.size());
    p.UpdateDay = Today();
    p.UpdateMinute = 720;
    p.Production = {1, 1, 1};
    p.Stock = {10, 10, 10};
    p.Owner = owner;
    p.GroundForces = forces;
    p.Fighters = 10;
    return p;
  }
  // Writes planet `n` and places it in sector s (0: nowhere).
  void PutPlanet(int n, const PlanetRecord& p, int s) {
    Record r = h_.universe().file().ReadRecord(h_.universe().config().PlanetRecord(n));
    EncodePlanet(p, r);
    SetNumber(r, planet_field::kNameLength, p.NameLength);
    h_.universe().file().WriteRecord(h_.universe().config().PlanetRecord(n), r);
    if (s != 0) SetSectorPlanet(s, n);
  }
  PlanetRecord PlanetAt(int n) {
    return DecodePlanet(h_.universe().file().ReadRecord(h_.universe().config().PlanetRecord(n)));
  }
  void SetSectorPlanet(int s, int n) {
    SectorRecord sector = h_.universe().Sector(s);
    sector.Planet = n;
    h_.universe().PutSector(s, sector);
  }
  void ChangePlayer(int record, const std::function<void(PlayerRecord&)>& change) {
    PlayerRecord p = h_.universe().Player(record);
    change(p);
    h_.universe().PutPlayer(record, p);
  }
  PlayerRecord Pilot() { return h_.universe().Player(kPilot); }

  // Among the rest: no planet is named by two sectors, no sector names a free planet.
  void ExpectPlanetsConsistent() { ExpectUniverseConsistent(h_.universe().file(), h_.universe().config()); }

  GameHarness h_;
};

}  // namespace kt::testing
