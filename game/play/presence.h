#pragma once
// Callers who are on together: this call's entry in the list of callers in
// the game (gamedata/callers_online.h), the W command that shows the list,
// the lines that tell a caller who entered or left and the radio sent to him
// while he plays, and the web pages written at the start and end of a call
// (outside the action lock, from the records as they stood at the wait).

#include <string>
#include <vector>

#include "gamedata/callers_online.h"
#include "gamedata/change_mark.h"
#include "gamedata/radio_file.h"

namespace kt {

struct Game;
struct CallData;
struct Session;

// What a call keeps of the others (a member of Game).
struct CallersWatch {
  std::vector<CallerOnline> Others;  // the other callers in the game, as last seen
  int RadioSeen = -1;                // radio records already looked at; -1 before the watch starts
  bool PagesDue = false;             // the web pages are written at the next wait
  std::string PagesImage;            // the records for them, taken under the lock
  // When the other callers' list slots were last looked at (a node killed
  // without leaving says so by nothing else), steady-clock seconds.
  double SlotsLookedAt = -1e9;
};

// Once the player is known: his entry in the list, the watch's starting
// point, and the web pages due.
void JoinCallersList(Game& g);

// W: who is in the game now.
void WhoIsInTheGame(Game& g);

// At every wake, under the action lock, with what the change mark says
// changed: who entered or left and the radio for this caller since the last
// look, as lines for his next main prompt. A node that died without leaving
// bumped nothing: the slots of the others known are checked at every wake
// (a lock test each, nothing read).
void CatchUpWithCallers(Game& g, const Changes& changes);

// Appends a radio message (as SendRadio) and marks the radio changed for
// the other nodes; this node's own messages are not told back to it.
void TransmitRadio(Game& g, int to, int from, const std::string& text);

// Before the lock is let go for a wait: the records for the web pages when
// they are due. Once it is let go: the pages written.
void NotePagesImage(Game& g);
void WriteDuePages(Game& g);

// The lines that tell a caller about the others: those in `now` that are not
// in `before` entered, those in `before` not in `now` left. Terminal-free.
std::vector<std::string> EnteredAndLeft(const std::vector<CallerOnline>& before, const std::vector<CallerOnline>& now);

// The end of every call, however it ended: the data file closed as an
// action of its own and this call's entry taken off the list (when the
// action lock comes within 10 seconds and before a signal; false when it did
// not), the caller's last words sent, the web pages written (when the call
// was listed and --web is given) with no lock held, the game let go.
bool FinishCall(Session& io, CallData& call);

}  // namespace kt
