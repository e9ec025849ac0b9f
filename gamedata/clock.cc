/*
 * Implements the clock and random sources. SystemClock reads local time through Now, which returns
 * the KT_TEST_CLOCK moment with a zero fraction when that variable parses, else the system time as
 * a broken-down time plus the fraction of its second. SeededRandom maps one engine word into [0,
 * 1) and, once KT_TEST_SEED pins it, ignores clock reseeding; RandomWhole and RandomInt turn a
 * draw into 1..n.
 */
#include "gamedata/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>

#include "gamedata/whole_number.h"

namespace kt {

namespace {
struct LocalNow {
  std::tm tm;
  double fraction;
};
// The moment KT_TEST_CLOCK names; nullptr without it (or unreadable).
const std::tm* TestMoment() {
  // Parsed once per process; only six numbers with nothing after them are accepted, since any
  // trailing character, even a blank, is caught by %c and makes sscanf return 7.
  static const std::optional<std::tm> moment = []() -> std::optional<std::tm> {
    const char* text = std::getenv("KT_TEST_CLOCK");
    std::tm tm = {};
    char rest = 0;
    if (text == nullptr || std::sscanf(text, "%d-%d-%d %d:%d:%d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                                       &tm.tm_min, &tm.tm_sec, &rest) != 6)
      return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return tm;
  }();
  return moment ? &*moment : nullptr;
}

LocalNow Now() {
  if (const std::tm* moment = TestMoment()) return LocalNow{*moment, 0};
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  LocalNow result;
  localtime_r(&t, &result.tm);
  auto since_second = now - std::chrono::system_clock::from_time_t(t);
  result.fraction = std::chrono::duration<double>(since_second).count();
  return result;
}
}  // namespace

double SystemClock::SecondsSinceMidnight() {
  LocalNow n = Now();
  return n.tm.tm_hour * 3600.0 + n.tm.tm_min * 60.0 + n.tm.tm_sec + n.fraction;
}

Date SystemClock::Today() {
  LocalNow n = Now();
  return Date{n.tm.tm_year + 1900, n.tm.tm_mon + 1, n.tm.tm_mday};
}

std::string DateText(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
  return buf;
}

std::string TimeText(double seconds_since_midnight) {
  // Rounded down to a whole second, then wrapped to one day: 90061.7 gives 90061 % 86400 = 3661,
  // shown as 01:01:01.
  int s = ClampedInt(seconds_since_midnight, Rounding::kDown) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

double SeededRandom::Next() {
  // What std::generate_canonical<double, 53> makes of one 64-bit word (the
  // word rounded to a double, over 2^64), without its run-time logarithms.
  const double draw = static_cast<double>(engine_()) * 0x1p-64;
  // A word near 2^64 rounds to exactly 1.0 as a double, so it is pulled down to the largest double
  // below 1 to keep the range [0, 1).
  return draw < 1.0 ? draw : std::nextafter(1.0, 0.0);
}

void SeededRandom::UseTestSeed() {
  const char* text = std::getenv("KT_TEST_SEED");
  if (text == nullptr || *text == '\0') return;
  char* end = nullptr;
  const unsigned long long seed = std::strtoull(text, &end, 10);
  // Text with anything after the digits, or no digits at all, leaves the engine and fixed_
  // unchanged.
  if (*end != '\0') return;
  engine_.seed(seed);
  fixed_ = true;
}

void SeededRandom::Reseed(double clock_seconds) {
  if (fixed_) return;
  uint64_t bits;
  static_assert(sizeof bits == sizeof clock_seconds);
  std::memcpy(&bits, &clock_seconds, sizeof bits);
  engine_.seed(bits ^ 0x9E3779B97F4A7C15ull);
}

double ScriptedRandom::Next() {
  if (!draws_.empty()) {
    last_ = draws_.front();
    draws_.pop_front();
  }
  return last_;
}

int RandomWhole(Random& random, int n) {
  // Draw 0.5 with n 6 gives floor(3) + 1 = 4; the clamp keeps a draw at 1.0 from giving n + 1.
  int value = static_cast<int>(std::floor(random.Next() * n)) + 1;
  return value > n ? n : value;
}

int RandomInt(Random& random, Clock& clock, int n) {
  random.Reseed(clock.SecondsSinceMidnight());
  return RandomWhole(random, n);
}

}  // namespace kt
