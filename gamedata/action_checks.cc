/*
 * Keeps one process-wide state behind State(): whether checks are on, how many transactions are
 * open, and the first record written outside a transaction during the current action. Transaction
 * notes and outside writes update that state. KeyWaitCheckpoint ends an action: it fails if a
 * transaction is still open, then forgets the outside write.
 */
#include "gamedata/action_checks.h"

#include <cstdio>
#include <cstdlib>

namespace kt {

namespace {

struct ActionCheckState {
  bool on = false;
  int open_transactions = 0;  // transactions begun and not yet ended
  int outside_write = 0;      // the action's first record written outside one; 0: none yet
};

ActionCheckState& State() {
  // A function-local static, built on first use and shared by every caller.
  static ActionCheckState state;
  return state;
}

}  // namespace

void SetActionChecks(bool on) {
  State().on = on;
  State().outside_write = 0;
}

bool ActionChecks() { return State().on; }

void ActionCheckFailed(const std::string& what) {
  if (!State().on) return;
  std::fprintf(stderr, "Action check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Transactions are counted even while checks are off, so turning the checks on later still sees
// transactions that are already open.
void NoteTransactionBegun() { ++State().open_transactions; }

void NoteTransactionEnded() { --State().open_transactions; }

void NoteWriteOutsideTransaction(int n) {
  ActionCheckState& check = State();
  if (!check.on) return;
  if (check.outside_write != 0)
    ActionCheckFailed("record " + std::to_string(n) + " written outside a transaction after record " +
                      std::to_string(check.outside_write) + " in the same action");
  // The first outside write is remembered; a second one in the same action then fails above.
  check.outside_write = n;
}

void KeyWaitCheckpoint() {
  ActionCheckState& check = State();
  if (check.open_transactions > 0) ActionCheckFailed("a transaction is still open while the door waits for a key");
  check.outside_write = 0;
}

}  // namespace kt
