#pragma once
// The one rule by which a planet grows with time: its bank, ground forces and
// the six stores it produces. The game applies it each time a planet is shown,
// the maintenance run once a day for every planet.

#include "gamedata/records.h"

namespace kt {

// Days since the planet's last update, from today's day count and the
// minute of the day now (with fraction); below 0 or above 10 counts as 10.
double ElapsedPlanetDays(const PlanetRecord& p, double today, double minute_now);

// Derived daily rates of fighters, missiles and mines from the sum of the
// three productivities: whole part of sum / 3, / 1000, / 2500.
struct DerivedRates {
  double Fighters = 0, Missiles = 0, Mines = 0;
};
DerivedRates DeriveRates(const PlanetRecord& p);

// Grows the planet by the elapsed time and stamps it with today and the
// minute now: bank and ground forces (whole), the six stores (not rounded),
// and a productivity of ore, organics or equipment raised to a tenth of its
// store when the store has outgrown ten days of it. The minute now counts as
// the record will store it, so that an update a moment after the last one
// adds no time instead of ten days.
void GrowPlanet(PlanetRecord& p, double today, double minute_now);

}  // namespace kt
