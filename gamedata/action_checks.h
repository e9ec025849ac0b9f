#pragma once
// The checks that every action is all or nothing and runs alone, for the
// tests (and kt with KT_CHECK_ACTIONS=1); off otherwise, when each costs one
// look at a flag. An action runs from one wait for a key to the next. While
// on, these stop the program (a message on standard error, then abort):
//   - a record written outside a transaction when the same action already
//     wrote one outside a transaction;
//   - a transaction still open when the door waits for a key;
//   - a write to the caller's line or the console, a wait on either, or a
//     sysop key acted on while the action lock is held (door/action_scope.h).
// Process-wide, over every open data file.

#include <string>

namespace kt {

void SetActionChecks(bool on);
bool ActionChecks();

// A transaction begins or ends (committed or abandoned).
void NoteTransactionBegun();
void NoteTransactionEnded();
// Record n is written outside a transaction.
void NoteWriteOutsideTransaction(int n);
// The door waits for a key: the action before it must be committed; what
// comes after is the next action.
void KeyWaitCheckpoint();

// Stops the program with `what` when the checks are on.
void ActionCheckFailed(const std::string& what);

}  // namespace kt
