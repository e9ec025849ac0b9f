#pragma once
// A small universe in a temporary game folder for the maintenance run's
// tests: a pinned clock, scripted draws, and the run's state over the
// universe as read from the folder.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "gamedata/clock.h"
#include "gamedata/fields.h"
#include "maint/maint.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"

namespace kt::testing {

class MaintFixture : public ::testing::Test {
 protected:
  // 15 March 2026 at noon: day 74 of base year 26; the cutoff of 14 days is day 60.
  static constexpr int kToday = 74;
  static constexpr Date kDate{2026, 3, 15};
  static constexpr UniverseSize kSize{6, 30, 4, 4};

  MaintFixture() : universe(kSize), clock(kDate, 12 * 3600) {}

  // The run's state over the folder's universe as it is now.
  Maint& Start() {
    image = std::make_unique<UniverseImage>();
    image->Load(kDataFileName);
    maint = std::make_unique<Maint>(*image, CorrectConfig(DecodeConfig(image->ReadRecord(1)), Program::kMaintenance),
                                    clock, random, out);
    maint->side.Load();
    maint->VisibleSector.assign(static_cast<size_t>(maint->LastPlayer()) + 1, 0);
    return *maint;
  }
  // Decoded records of the run's image.
  PlayerRecord Player(int p) { return DecodePlayer(image->ReadRecord(p)); }
  SectorRecord Sector(int s) { return DecodeSector(image->ReadRecord(universe.config().SectorRecord(s))); }
  TeamRecord Team(int t) { return DecodeTeam(image->ReadRecord(universe.config().SectorRecord(t))); }
  PortRecord Port(int p) { return DecodePort(image->ReadRecord(universe.config().PortRecord(p))); }
  PlanetRecord Planet(int p) { return DecodePlanet(image->ReadRecord(universe.config().PlanetRecord(p))); }
  void PutPlanet(int n, const PlanetRecord& p) {
    Record r = universe.file().ReadRecord(universe.config().PlanetRecord(n));
    EncodePlanet(p, r);
    universe.file().WriteRecord(universe.config().PlanetRecord(n), r);
  }
  bool Said(const std::string& text) const { return out.str().find(text) != std::string::npos; }
  bool InNews(const std::string& line) const {
    for (const std::string& l : maint->side.News())
      if (l == line) return true;
    return false;
  }

  ScopedTempDir dir;
  FixtureUniverse universe;
  FixedClock clock;
  ScriptedRandom random;
  std::ostringstream out;
  std::unique_ptr<UniverseImage> image;
  std::unique_ptr<Maint> maint;
};

}  // namespace kt::testing
