#pragma once
// A test seam shared by every writer of the game's files: the hook runs
// before each write that reaches a file (a record, the journal, a new file
// of a file set, a rename that puts one in place), so a test can kill the
// process or fail the write at each one in turn.

#include <functional>

namespace kt {

void SetBeforeWriteHook(std::function<void()> hook);
// Runs the hook, when one is set.
void BeforeFileWrite();

}  // namespace kt
