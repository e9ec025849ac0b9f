#pragma once
// A call session on real descriptors for tests: the caller's line is a
// socketpair, the local keyboard and screen are pipes; the test types on
// either side and reads exactly what was sent.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "door/session.h"
#include "gamedata/clock.h"
#include "tests/temp_dir.h"

namespace kt::testing {

// A clock that a test (or another thread) moves, or that moves by itself
// by `step` seconds on every reading.
class TestClock : public Clock {
 public:
  explicit TestClock(double seconds = 36000, double step = 0) : seconds_(seconds), step_(step) {}
  double SecondsSinceMidnight() override {
    double now = seconds_.load();
    seconds_.store(now + step_.load());
    return std::fmod(now, 86400);
  }
  Date Today() override { return Date{1991, 8, 9}; }
  void Set(double seconds) { seconds_.store(seconds); }
  void Advance(double seconds) { seconds_.store(seconds_.load() + seconds); }
  void SetStep(double step) { step_.store(step); }
  // The reading without moving the clock, past midnight not wrapped.
  double Peek() const { return seconds_.load(); }

 private:
  std::atomic<double> seconds_;
  std::atomic<double> step_;
};

class DoorTest : public ::testing::Test {
 protected:
  DoorTest();
  ~DoorTest() override;

  // A local call: no line; the keyboard and screen pipes are the console.
  void MakeLocalCall();
  // The console's screen becomes a pseudo-terminal of `rows` rows (the
  // keyboard stays the pipe); returns the descriptor its output is read from.
  int UsePtyScreen(int rows);
  // Gives the pseudo-terminal screen a new number of rows.
  void ResizePtyScreen(int rows);
  // Keys from the caller.
  void Type(const std::string& keys);
  // Keys on the local keyboard.
  void Key(const std::string& keys);
  // Everything the caller received since the last call.
  std::string Sent();
  // Everything written to the local screen since the last call.
  std::string Screen();
  // The caller hangs up.
  void HangUp();

  ScopedTempDir dir_;
  TestClock clock_;
  ScriptedRandom random_;
  Session s_{clock_, random_};
  int caller_fd_ = -1;
  int keyboard_write_fd_ = -1;
  int screen_read_fd_ = -1;

 private:
  int line_fd_ = -1;
  int keyboard_read_fd_ = -1;
  int screen_write_fd_ = -1;
  int pty_master_fd_ = -1;
  int pty_screen_fd_ = -1;
};

// Reads what a descriptor has within `timeout_ms` of quiet.
std::string Drain(int fd, int quiet_ms = 0);

}  // namespace kt::testing
