#pragma once
// The time left: the warning before each question, the clock on the local
// status line, and the status line itself.

namespace kt {

struct Session;

// When the minutes of TimeLeftText changed since last shown: shows "Time Left:"
// (highlighted with a beep below 6 minutes).
void WarnTimeLeft(Session& s);
// Once per clock second: TimeLeftText, and the clock on the status row of the local screen.
void ShowTimeLeft(Session& s);
// The last row of the local screen: the caller's name and the game's title.
void DrawStatusLine(Session& s);
// After the local screen changed its size: the status line moves to the new last row.
void FollowScreenSize(Session& s);

}  // namespace kt
