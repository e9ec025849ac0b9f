#pragma once
// Waiting for a single key (not a line), as the "More?" questions do.

namespace kt {

struct Session;

// The next key from the caller's line or the local keyboard, stacked
// commands left alone. Ends the call like a question does when the
// caller's time runs out or he stays silent past the inactivity limit.
int ReadOneKey(Session& s);

}  // namespace kt
