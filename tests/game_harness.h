#pragma once
// A call of the game in-process: a Session whose caller's line is a
// socketpair, a scripted random source, a clock that moves only as the game
// reads it, and a small universe in a temporary directory. Tests type keys,
// run a command and read what the caller was sent. When the typed keys run
// out, the game waits in vain and the caller is dropped for inactivity.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/end_call.h"
#include "door/session.h"
#include "door/startup.h"
#include "game/game.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"

namespace kt::testing {

// A clock that moves a twentieth of a second each time it is read, so that
// waits and the inactivity limit run out without real time passing.
class TickingClock : public Clock {
 public:
  TickingClock(Date date, double seconds) : date_(date), seconds_(seconds) {}
  double SecondsSinceMidnight() override {
    if (on_read) on_read();
    double now = seconds_;
    seconds_ += 0.05;
    return now;
  }
  Date Today() override { return date_; }

  std::function<void()> on_read;  // called at every reading of the time

 private:
  Date date_;
  double seconds_;
};

class GameHarness {
 public:
  explicit GameHarness(const UniverseSize& size = {});
  ~GameHarness();

  // Puts the player of `record` (already in the universe) into the call.
  void PlayAs(int record);
  // Keys the caller types (they wait on the line until read).
  void Type(const std::string& keys);
  // Answers (each ended by a carriage return) that the caller types one at
  // a time, each only when the game reads the clock with nothing left
  // unread, as a caller who waits for the question: no key is taken as
  // type-ahead during output, so a warning cannot cancel it.
  void TypeAnswers(const std::string& keys);
  // Runs `step` until it returns or the call ends (kInactivity once the
  // typed keys have run out); returns how the call ended, if it did.
  // While it runs, every action is checked to be all or nothing
  // (SetActionChecks), unless `check_actions` is cleared.
  std::optional<EndReason> Run(const std::function<void()>& step);
  bool check_actions = true;
  // Everything sent to the caller since the last call, colour codes removed.
  std::string Output();

  FixtureUniverse& universe() { return *universe_; }
  Game& game() { return *game_; }
  Session& io() { return *session_; }
  TickingClock& clock() { return clock_; }
  ScriptedRandom& random() { return random_; }
  const ScopedTempDir& dir() const { return dir_; }

 private:
  ScopedTempDir dir_;
  TickingClock clock_{Date{2026, 12, 12}, 12 * 3600};
  ScriptedRandom random_;
  std::unique_ptr<FixtureUniverse> universe_;
  std::unique_ptr<Session> session_;
  CallData call_;
  std::unique_ptr<Game> game_;
  int game_fd_ = -1;    // the door's end of the line
  int caller_fd_ = -1;  // the caller's end
  int wake_[2] = {-1, -1};  // always readable: waiting never blocks
  std::string pending_keys_;
  // What the game sent, taken off the line at every reading of the clock so
  // that a long output never fills the line and stalls the game.
  std::string received_;
  void Drain();
  std::deque<std::string> answers_;
  void OfferAnswer();
};

// Whether `what` occurs in `text`.
bool Has(const std::string& text, const std::string& what);
// Checks that every one of `lines` occurs in `text`, each after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines);
// How many times `what` occurs in `text`.
size_t Occurrences(const std::string& text, const std::string& what);

}  // namespace kt::testing
