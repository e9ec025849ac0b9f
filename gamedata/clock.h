#pragma once
// The injectable clock and random source shared by all programs.

#include <cstdint>
#include <deque>
#include <random>
#include <string>

#include "gamedata/draw_engine.h"

namespace kt {

struct Date {
  int year = 2000;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with a fraction.
  virtual double SecondsSinceMidnight() = 0;
  virtual Date Today() = 0;
};

// The machine's local time. The tests' switch: with KT_TEST_CLOCK="yyyy-mm-dd
// hh:mm:ss" in the environment it always reads that moment (a timed pause
// then lasts until a key), so a real program run twice writes the same bytes.
class SystemClock : public Clock {
 public:
  double SecondsSinceMidnight() override;
  Date Today() override;
};

// A clock a test sets; it only moves when told to.
class FixedClock : public Clock {
 public:
  FixedClock(Date date = {}, double seconds = 0) : date_(date), seconds_(seconds) {}
  double SecondsSinceMidnight() override { return seconds_; }
  Date Today() override { return date_; }
  void Set(Date date, double seconds) { date_ = date, seconds_ = seconds; }
  void SetSeconds(double seconds) { seconds_ = seconds; }
  void Advance(double seconds) { seconds_ += seconds; }

 private:
  Date date_;
  double seconds_;
};

// "mm-dd-yyyy" and "hh:mm:ss", the date and time texts of the news and logs.
std::string DateText(const Date& d);
std::string TimeText(double seconds_since_midnight);

// A uniform source on [0, 1).
class Random {
 public:
  virtual ~Random() = default;
  virtual double Next() = 0;
  // Re-seeds from a clock reading (the programs re-seed where the game says so).
  virtual void Reseed(double clock_seconds) = 0;
};

class SeededRandom : public Random {
 public:
  explicit SeededRandom(uint64_t seed = 1) : engine_(seed) {}
  double Next() override;
  void Reseed(double clock_seconds) override;
  // The tests' switch: with KT_TEST_SEED=N in the environment the draws
  // start from seed N and the clock never re-seeds them, so a test of a real
  // program never fails by chance. Without it, nothing changes.
  void UseTestSeed();

 private:
  DrawEngine engine_;
  bool fixed_ = false;
};

// Plays back fixed draws, then repeats the last one; re-seeding changes nothing.
class ScriptedRandom : public Random {
 public:
  explicit ScriptedRandom(std::deque<double> draws = {}) : draws_(std::move(draws)) {}
  void Push(double draw) { draws_.push_back(draw); }
  double Next() override;
  void Reseed(double) override {}

 private:
  std::deque<double> draws_;
  double last_ = 0;
};

// A whole number from 1 to n: floor(draw * n) + 1.
int RandomWhole(Random& random, int n);
// Re-seeds from the clock, then draws a whole number from 1 to n.
int RandomInt(Random& random, Clock& clock, int n);

}  // namespace kt
