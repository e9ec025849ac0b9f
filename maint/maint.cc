#include "maint/maint.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"

namespace kt {

namespace {

// The number fields by their place (1..23) in each kind of record.
constexpr const char* kConfigFields[24] = {
    "", "scoreboard path length", "start year", "turns per day", "last player record", "last sector record",
    "last port record", "start fighters", "start credits", "start holds", "days of inactivity",
    "last maintenance day", "local echo", "", "last planet record", "", "lottery plays", "Genesis ports", "", "",
    "Xannor headquarters", "maximum holds", "file stamp", ""};
constexpr const char* kPlayerFields[24] = {
    "", "day of last call", "killed by", "turns left", "shields", "sector", "fighters", "cargo holds", "ore",
    "organics", "equipment", "credits", "name length", "team", "sensor robots", "cruise missiles", "previous sector",
    "lottery plays", "score", "", "ports owned", "ground forces", "cloak", "sector mines"};
constexpr const char* kSectorFields[24] = {
    "", "warp 1", "warp 2", "warp 3", "warp 4", "warp 5", "warp 6", "port", "", "", "", "fighters",
    "fighter owner", "", "planet", "", "", "Xannor group", "", "", "", "", "", "sector mines"};
constexpr const char* kPortFields[24] = {
    "", "class", "day of last refresh", "ore on hand", "organics on hand", "equipment on hand",
    "ore production", "organics production", "equipment production", "ore trade", "organics trade",
    "equipment trade", "name length", "treasury", "sector", "owner", "minute of last refresh", "", "", "", "", "",
    "", ""};
constexpr const char* kPlanetFields[24] = {
    "", "day of last update", "ore productivity", "organics productivity", "equipment productivity", "ore",
    "organics", "equipment", "missiles", "owner", "ground forces", "", "name length", "minute of last update", "",
    "", "", "", "", "bank", "", "sector mines", "fighters"};

}  // namespace

std::string UnstorableNotice(const ConfigRecord& c, int record, int offset, double value, double kept) {
  const int field = (offset - NumberOffset(1)) / 4 + 1;
  const char* const* names = kConfigFields;
  std::string kind = "settings";
  if (record >= 2 && record <= c.LastPlayerRecord()) {
    names = kPlayerFields;
    kind = "player";
  } else if (record > c.LastPlayerRecord() && record <= c.LastSectorRecord()) {
    names = kSectorFields;
    kind = "sector" + NumberText(record - c.LastPlayerRecord());
  } else if (record > c.LastSectorRecord() && record <= c.LastPortRecord()) {
    names = kPortFields;
    kind = "port" + NumberText(record - c.LastSectorRecord());
  } else if (record > c.LastPortRecord() && record <= c.LastPlanetRecord()) {
    names = kPlanetFields;
    kind = "planet" + NumberText(record - c.LastPortRecord());
  }
  const std::string name = field >= 1 && field <= kNumberCount && *names[field] ? names[field] : "field";
  return "Damaged value: " + std::string(kDataFileName) + " record" + NumberText(record) + " (" + kind + "), " +
         name + " (bytes " + std::to_string(offset) + "-" + std::to_string(offset + 3) + "):" + NumberText(value) +
         " is too large to store; it keeps its old value" + NumberText(kept) + ".";
}

std::optional<int> InRange(double stored, int lo, int hi) {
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
    r = m.RandomInt(n);
    if (each_try) each_try();
    if (fits(r)) return r;
  }
  for (int k = 1; k < n; ++k) {
    int candidate = (r - 1 + k) % n + 1;
    if (fits(candidate)) return candidate;
  }
  return std::nullopt;
}

double SkewedRandom(Maint& m, int count, double n, double r) {
  if (count == 0 || n == 0) return r;
  m.random.Reseed(m.clock.SecondsSinceMidnight());
  int limit = static_cast<int>(std::clamp(std::floor(n), 1.0, static_cast<double>(INT_MAX)));
  for (int i = 0; i < count; ++i) {
    r = RandomWhole(m.random, limit);
    limit = static_cast<int>(r);
  }
  return r;
}

}  // namespace kt
