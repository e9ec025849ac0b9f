/*
 * Shared helpers of the maintenance run. The sysop's notice for a value too large to store finds
 * the record's kind from the configured record bounds and the field's name from per-kind offset
 * tables. Stored numbers are turned into checked record numbers. Two random helpers build on the
 * run's clock-reseeded generator: DrawUntil ends in a deterministic scan so a clock that stands
 * still cannot keep it looping, and SkewedRandom reseeds once and then narrows its range draw by
 * draw.
 */
#include "maint/maint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"

namespace kt {

namespace {

// Pairs a field's byte offset within its record with the words the notice shows for it.
struct FieldName {
  int offset;
  const char* name;
};

// The number fields of each kind of record, by their offsets.
constexpr FieldName kConfigFields[] = {
    {config_field::kStartYear, "start year"}, {config_field::kLastMaintenanceDay, "last maintenance day"},
    {config_field::kXannorHQ, "Xannor headquarters"}, {config_field::kFileStamp, "file stamp"}};
constexpr FieldName kPlayerFields[] = {
    {player_field::kShields, "shields"},           {player_field::kFighters, "fighters"},
    {player_field::kHolds, "cargo holds"},         {player_field::Cargo(kOre), "ore"},
    {player_field::Cargo(kOrganics), "organics"},  {player_field::Cargo(kEquipment), "equipment"},
    {player_field::kCredits, "credits"},           {player_field::kSensorRobots, "sensor robots"},
    {player_field::kMissiles, "cruise missiles"},  {player_field::kScore, "score"},
    {player_field::kPortsOwned, "ports owned"},    {player_field::kGroundForces, "ground forces"},
    {player_field::kCloak, "cloak"},               {player_field::kMines, "sector mines"}};
constexpr FieldName kSectorFields[] = {{sector_field::kFighters, "fighters"},
                                       {sector_field::kFighterOwner, "fighter owner"},
                                       {sector_field::kPlanet, "planet"},
                                       {sector_field::kXannorGroup, "Xannor group"},
                                       {sector_field::kMines, "sector mines"}};
constexpr FieldName kPortFields[] = {
    {port_field::Units(kOre), "ore on hand"},           {port_field::Units(kOrganics), "organics on hand"},
    {port_field::Units(kEquipment), "equipment on hand"}, {port_field::Production(kOre), "ore production"},
    {port_field::Production(kOrganics), "organics production"},
    {port_field::Production(kEquipment), "equipment production"},
    {port_field::kTreasury, "treasury"}};
constexpr FieldName kPlanetFields[] = {
    {planet_field::Production(kOre), "ore productivity"},
    {planet_field::Production(kOrganics), "organics productivity"},
    {planet_field::Production(kEquipment), "equipment productivity"},
    {planet_field::Stock(kOre), "ore"},
    {planet_field::Stock(kOrganics), "organics"},
    {planet_field::Stock(kEquipment), "equipment"},
    {planet_field::kMissiles, "missiles"},
    {planet_field::kGroundForces, "ground forces"},
    {planet_field::kBank, "bank"},
    {planet_field::kMines, "sector mines"},
    {planet_field::kFighters, "fighters"}};

template <size_t N>
std::string NameOf(const FieldName (&fields)[N], int offset) {
  // The name comes back with a trailing space so the notice reads "ore (bytes …"; an offset
  // missing from the table gives "" and the notice goes straight to the bytes.
  for (const FieldName& f : fields)
    if (f.offset == offset) return std::string(f.name) + " ";
  return "";
}

// A value beyond whole numbers a person reads: 7 significant digits.
std::string ValueText(double v) {
  // Below 1e15 the plain number text is used; larger magnitudes, infinities and NaN (which fails
  // the comparison) go through %.7G, so 1.5e20 prints as " 1.5E+20", a non-negative value getting
  // a space where the sign would be.
  if (std::fabs(v) < 1e15) return NumberText(v);
  char text[32];
  std::snprintf(text, sizeof text, "%.7G", v);
  return (v < 0 ? "" : " ") + std::string(text);
}

}  // namespace

std::string UnstorableNotice(const ConfigRecord& c, int record, int offset, double value, double kept) {
  std::string kind = "settings", name = NameOf(kConfigFields, offset);
  // Record 1 and any record beyond the planets keep the settings names. Each kind starts after the
  // last record of the kind before, so with players ending at record 10, record 13 is sector 3.
  if (record >= 2 && record <= c.LastPlayerRecord()) {
    kind = "player";
    name = NameOf(kPlayerFields, offset);
  } else if (record > c.LastPlayerRecord() && record <= c.LastSectorRecord()) {
    kind = "sector" + NumberText(record - c.LastPlayerRecord());
    name = NameOf(kSectorFields, offset);
  } else if (record > c.LastSectorRecord() && record <= c.LastPortRecord()) {
    kind = "port" + NumberText(record - c.LastSectorRecord());
    name = NameOf(kPortFields, offset);
  } else if (record > c.LastPortRecord() && record <= c.LastPlanetRecord()) {
    kind = "planet" + NumberText(record - c.LastPortRecord());
    name = NameOf(kPlanetFields, offset);
  }
  // Each number field spans four bytes, so offset 12 is shown as bytes 12-15.
  return "Damaged value: " + std::string(kDataFileName) + " record" + NumberText(record) + " (" + kind + "), " +
         name + "(bytes " + std::to_string(offset) + "-" + std::to_string(offset + 3) + "):" + ValueText(value) +
         " is too large to store; it keeps its old value" + ValueText(kept) + ".";
}

std::optional<int> InRange(double stored, int lo, int hi) {
  // The margin of one rejects far-off and non-finite values before rounding, keeping the
  // conversion small. Rounding is half to even: with lo = 1 and hi = 5, a stored 2.5 gives 2, 3.5
  // gives 4, and 0.5 rounds to 0 and is refused.
  if (!std::isfinite(stored) || stored < lo - 1 || stored > hi + 1) return std::nullopt;
  int64_t whole = RoundHalfEven(stored);
  if (whole < lo || whole > hi) return std::nullopt;
  return static_cast<int>(whole);
}

std::optional<int> DrawUntil(Maint& m, int n, const std::function<bool(int)>& fits,
                             const std::function<void()>& each_try) {
  if (n < 1) return std::nullopt;
  int r = 1;
  for (int i = 0; i < kMaxDraws; ++i) {
    // Each draw re-seeds from the clock, so a stalled clock repeats the same r.
    r = m.RandomInt(n);
    if (each_try) each_try();
    if (fits(r)) return r;
  }
  // The other n-1 values after the last draw are tried in turn, wrapping round, since r itself
  // already failed: with n = 5 and r = 4 the order is 5, 1, 2, 3.
  for (int k = 1; k < n; ++k) {
    int candidate = (r - 1 + k) % n + 1;
    if (fits(candidate)) return candidate;
  }
  return std::nullopt;
}

double SkewedRandom(Maint& m, int count, double n, double r) {
  if (count == 0 || n == 0) return r;
  m.random.Reseed(m.clock.SecondsSinceMidnight());
  // The first range is n's whole part clamped to 1..INT_MAX, so n = 0.7 still draws from 1..1 and
  // a huge n fits in an int; a negative count makes no draw and returns r.
  int limit = static_cast<int>(std::clamp(std::floor(n), 1.0, static_cast<double>(INT_MAX)));
  for (int i = 0; i < count; ++i) {
    r = RandomWhole(m.random, limit);
    // Each draw becomes the next upper bound: with n = 100, a draw of 40 limits the next draw to
    // 1..40, and once 1 is drawn every later draw is 1.
    limit = static_cast<int>(r);
  }
  return r;
}

}  // namespace kt
