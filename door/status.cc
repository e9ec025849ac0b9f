/*
 * Keeps the caller's remaining time in view. ShowTimeLeft rebuilds TimeLeftText from EndTime at
 * most once per clock second and paints it on the local status row. WarnTimeLeft prints that text
 * to the caller whenever its minute count changes. DrawStatusLine paints the row itself.
 * TimeLeftText and LastMinuteShown in the Session are the shared state, so WarnTimeLeft only sees
 * what the last ShowTimeLeft wrote.
 */
#include "door/status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "door/drop_file.h"
#include "door/output.h"
#include "door/session.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"

namespace kt {

namespace {
constexpr int kStatusRow = 25;
constexpr int kClockColumn = 71;
}  // namespace

void WarnTimeLeft(Session& s) {
  // Held inside int's range: the drop file may say anything.
  int minutes = static_cast<int>(std::clamp(NumericValue(s.TimeLeftText), -1e9, 1e9));
  // Returns when the minute count matches the one already shown, so each value is warned of once.
  if (minutes == s.LastMinuteShown) return;
  PrintBlank(s);
  s.LastMinuteShown = minutes;
  // Below 6 minutes, including negative counts once time has run out, the line is bright and
  // blinking, with a beep.
  if (minutes < 6) {
    s.Fore = 5;
    s.Bright = 1;
    s.Blink = 1;
    Beep(s);
  }
  SendLine(s, "Time Left:" + s.TimeLeftText);
  PrintBlank(s);
}

void ShowTimeLeft(Session& s) {
  double clock = s.clock.SecondsSinceMidnight();
  // An end time set before midnight looks a day ahead once the clock wraps. For example, EndTime
  // 86300 with the clock at 100 differs by 86200, so EndTime becomes -100 and 200 seconds are
  // over.
  if (s.EndTime - clock > 70000) s.EndTime -= 86400;
  if (s.NextClockUpdate - clock > 2) s.NextClockUpdate = 0;  // the clock passed midnight
  if (clock < s.NextClockUpdate) return;
  double now = std::floor(clock);
  // The next refresh is at the next whole second: clock 100.4 gives now 100 and the next update at
  // 101.
  s.NextClockUpdate = now + 1;
  double left = s.EndTime - now;
  // Floor rounds toward minus infinity, so 90 s left gives "1:30" and -30 s gives minutes -1 with
  // seconds 30, "-1:30".
  double minutes = std::floor(left / 60);
  // 0-59, except for an end time too far away to count its seconds.
  double seconds_part = left - minutes * 60;
  int seconds = seconds_part >= 0 && seconds_part < 60 ? static_cast<int>(seconds_part) : 0;
  char two_digits[8];
  std::snprintf(two_digits, sizeof two_digits, "%02d", seconds);
  s.TimeLeftText = NumberText(minutes) + ":" + two_digits + "  ";
  // The text is kept current even without a local screen; only the painting is skipped.
  if (!s.console.HasScreen()) return;
  s.console.SaveCursor();
  s.console.MoveTo(kStatusRow, kClockColumn);
  // Colour 12 once the minutes are negative, 11 otherwise.
  s.console.SetColour(minutes < 0 ? 12 : 11, 1);
  s.console.Write(s.TimeLeftText);
  s.console.RestoreCursor();
  s.console.SetColour(7, 0);
}

void DrawStatusLine(Session& s) {
  if (!s.console.HasScreen()) return;
  s.console.ReserveStatusRow();
  s.console.SaveCursor();
  s.console.MoveTo(kStatusRow, 1);
  s.console.SetColour(11, 1);
  // Padded to 79 columns to blank the whole row before the title is written over its middle at
  // column 34.
  s.console.Write(PadField(79, s.FirstName + " " + s.LastName));
  s.console.MoveTo(kStatusRow, 34);
  s.console.SetColour(14, 3);
  s.console.Write(" Korvex Trader ");
  s.console.RestoreCursor();
  s.console.SetColour(7, 0);
}

}  // namespace kt
