#pragma once
// The input operations: the line editor with stacked and saved commands,
// the inactivity limit, the time limit and the carrier check, and the
// waiting that never spins (poll on the line, the keyboard and signals).

#include <string>

namespace kt {

struct Session;

// Ends the call (EndCall) when the caller's carrier is gone, or on a
// hang-up or terminate signal.
void CheckCarrier(Session& s);

// Reads one answer into s.LineBuffer (see SplitCommands).
void ReadKeys(Session& s);
// Applies ';' stacking and a trailing '/' save to s.LineBuffer.
void SplitCommands(Session& s);
// Ctrl-R during output: the saved command is queued behind the stacked keys.
void QueueSavedCommand(Session& s);
std::string ReadLine(Session& s);
std::string ReadLineUpper(Session& s);
// ReadLineUpper; an answer holding an E anywhere becomes empty.
std::string ReadNumberText(Session& s);
// Asks `question` until the answer is empty, Y or N; returns "", "Y" or "N".
std::string AskYesNo(Session& s, std::string_view question);
// Waits `seconds`, or until a key is pressed locally or the caller sent a
// character (not consumed).
void Pause(Session& s, double seconds);

// Every wait for a key passes here first (a question, a more-prompt, a
// pause, a single key): the action before it is over and must have
// committed what it wrote.
void AtKeyWait(Session& s);

// --- the waiting underneath ---
// One key without waiting: a waiting character of the caller's line (the
// line wins) or a local key. The sysop's function keys are acted on here
// and never returned. -1 when nothing is waiting.
int TakeAnyKey(Session& s);
// A key or character is waiting (not consumed; function keys are acted on).
bool AnyKeyWaiting(Session& s);
// Blocks in poll() until input, a signal, a hang-up, or the clock reaches
// `until` (at most one second). With `line_input` false, characters from
// the caller are left waiting and do not wake it (a hang-up still does).
void WaitForInput(Session& s, double until, bool line_input = true);
// Lets the other nodes in between two keys of type-ahead: the action lock
// goes for a moment, what was sent goes out, and the game catches up.
void LetOthersIn(Session& s);
// Acts on function keys waiting on the local keyboard.
void ServiceSysopKeys(Session& s);

}  // namespace kt
