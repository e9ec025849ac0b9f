#pragma once
// The time left: the warning before each question, the clock on the local
// status line, and the status line itself.

namespace kt {

struct Session;

// When the minutes of TimeLeftText changed since last shown: shows "Time Left:"
// (highlighted with a beep below 6 minutes).
void WarnTimeLeft(Session& s);
// Once per clock second: TimeLeftText, and the clock on row 25 of the local screen.
void ShowTimeLeft(Session& s);
// Row 25 of the local screen: the caller's name and the game's title.
void DrawStatusLine(Session& s);

}  // namespace kt
