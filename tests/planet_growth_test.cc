#include "game/planets/planet_growth.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

PlanetRecord Planet(double day, double minute) {
  PlanetRecord p;
  p.Name = "Terra";
  p.NameLength = 5;
  p.UpdateDay = day;
  p.UpdateMinute = minute;
  p.Production = {1000, 2000, 3000};  // sum 6000: 2000 fighters, 6 missiles, 2 mines a day
  p.Stock = {0, 0, 0};
  p.Bank = 1000;
  p.GroundForces = 100;
  return p;
}

struct ElapsedCase {
  double today, minute_now, expected_days;
};

TEST(PlanetGrowthTest, ElapsedDaysAreCappedAtTenAndAFutureStampCountsAsTen) {
  const ElapsedCase cases[] = {
      {100, 600, 0},        // same moment
      {100, 1320, 0.5},     // half a day later
      {103, 600, 3},        //
      {110, 600, 10},       // exactly ten
      {130, 600, 10},       // thirty days stale
      {99, 600, 10},        // last update in the future
      {100, 599, 10},       // a minute in the future
  };
  for (const ElapsedCase& c : cases) {
    EXPECT_DOUBLE_EQ(c.expected_days, ElapsedPlanetDays(Planet(100, 600), c.today, c.minute_now))
        << "today " << c.today << " minute " << c.minute_now;
  }
}

TEST(PlanetGrowthTest, ThreeDaysGrowStocksBankForcesAndTheDerivedStores) {
  PlanetRecord p = Planet(100, 600);
  GrowPlanet(p, 103, 700.5);
  double days = 3 + 100.5 / 1440;
  EXPECT_DOUBLE_EQ(1000 * days, p.Stock[0]);
  EXPECT_DOUBLE_EQ(3000 * days, p.Stock[2]);
  EXPECT_DOUBLE_EQ(2000 * days, p.Fighters);
  EXPECT_DOUBLE_EQ(6 * days, p.Missiles);
  EXPECT_DOUBLE_EQ(2 * days, p.Mines);
  EXPECT_EQ(1153, p.Bank);          // whole part of 1000 * (1 + 0.05 * days)
  EXPECT_EQ(103, p.GroundForces);   // whole part of 100 * (1 + 0.01 * days)
  EXPECT_EQ(1000, p.Production[0]);  // stock within ten days of production
  EXPECT_EQ(103, p.UpdateDay);
  EXPECT_EQ(700.5, p.UpdateMinute);
}

TEST(PlanetGrowthTest, AStockPastTenDaysRaisesItsProductivity) {
  PlanetRecord p = Planet(100, 600);
  p.Stock = {5000, 0, 29000};
  GrowPlanet(p, 110, 600);  // ten days: 15000 ore, 20000 organics, 59000 equipment
  EXPECT_EQ(15000, p.Stock[0]);
  EXPECT_EQ(1500, p.Production[0]);
  EXPECT_EQ(2000, p.Production[1]);  // exactly ten days' worth: unchanged
  EXPECT_EQ(5900, p.Production[2]);
  EXPECT_EQ(20000, p.Fighters);  // derived from the sum before the update
}

TEST(PlanetGrowthTest, NoTimeElapsedChangesNothingButTheStamp) {
  PlanetRecord p = Planet(100, 600);
  p.Bank = 12345;
  GrowPlanet(p, 100, 600);
  EXPECT_EQ(12345, p.Bank);
  EXPECT_EQ(100, p.GroundForces);
  EXPECT_EQ(0, p.Stock[1]);
}

TEST(PlanetGrowthTest, AnUpdateAMomentLaterAddsNoTime) {
  // A minute the record rounds up: stored, it lies a moment after the true one.
  double minute = 1170.0001;
  while (static_cast<double>(static_cast<float>(minute)) <= minute) minute += 1e-6;
  PlanetRecord p = Planet(100, static_cast<float>(minute));
  GrowPlanet(p, 100, minute);
  EXPECT_EQ(0, p.Stock[0]);
  EXPECT_EQ(1000, p.Bank);
}

}  // namespace
}  // namespace kt
