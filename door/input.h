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
// line wins; none while the line's output waits at its cap) or a local key.
// The sysop's function keys are left for the next wait. -1 when nothing is
// waiting.
int TakeAnyKey(Session& s);
// A key or character is waiting (not consumed; function keys do not count).
bool AnyKeyWaiting(Session& s);
// The one wait for the caller: ends the action (door/action_scope.h), acts
// on the sysop's function keys, blocks in poll() until input, a signal, a
// hang-up, or the clock reaches `until` (at most one second), sending what
// the line and the console take meanwhile, then begins the next action.
// With `line_input` false, characters from the caller are left waiting and
// do not wake it (a hang-up still does).
void WaitForInput(Session& s, double until, bool line_input = true);
// The poll() underneath, with no action begun (the sysop's keys wait in it):
// a line whose output it takes nothing for kLineStallSeconds has hung up.
void WaitOutsideAction(Session& s, double until, bool line_input = true);
// Acts on function keys waiting on the local keyboard (outside an action).
void ServiceSysopKeys(Session& s);

}  // namespace kt
