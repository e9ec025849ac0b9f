#include "game/planets/planet_growth.h"

#include <cmath>
#include <cstdint>

#include "gamedata/mbf.h"

namespace kt {

double ElapsedPlanetDays(const PlanetRecord& p, double today, double minute_now) {
  double elapsed = (today - p.UpdateDay) + (minute_now - p.UpdateMinute) / 1440;
  if (elapsed < 0 || elapsed > 10) elapsed = 10;
  return elapsed;
}

DerivedRates DeriveRates(const PlanetRecord& p) {
  double sum = p.Production[0] + p.Production[1] + p.Production[2];
  return {std::floor(sum / 3), std::floor(sum / 1000), std::floor(sum / 2500)};
}

void GrowPlanet(PlanetRecord& p, double today, double minute_now) {
  // The minute as the record keeps it (single precision). The stored minute
  // of the last update was rounded so; rounding the minute now the same way,
  // a moment later never reads as earlier (which would count ten days).
  minute_now = AsStored(minute_now);
  double elapsed = ElapsedPlanetDays(p, today, minute_now);
  DerivedRates derived = DeriveRates(p);
  p.Bank = std::floor(p.Bank + p.Bank * elapsed * 0.05);
  p.GroundForces = std::floor(p.GroundForces + p.GroundForces * elapsed * 0.01);
  for (int i = 0; i < 3; ++i) {
    p.Stock[i] += p.Production[i] * elapsed;
    if (p.Stock[i] > 10 * p.Production[i]) p.Production[i] = p.Stock[i] / 10;
  }
  p.Fighters += derived.Fighters * elapsed;
  p.Missiles += derived.Missiles * elapsed;
  p.Mines += derived.Mines * elapsed;
  p.UpdateDay = today;
  p.UpdateMinute = minute_now;
}

}  // namespace kt
