#pragma once
// Callers who are on together: this call's entry in the list of callers in
// the game (gamedata/callers_online.h), the W command that shows the list,
// the lines that tell a caller who entered or left and the radio sent to him
// while he plays, and the web pages written at the start and end of a call
// (outside the action lock, from the records as they stood at the wait).

#include <string>
#include <vector>

#include "gamedata/callers_online.h"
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
};

// Once the player is known: his entry in the list, the watch's starting
// point, and the web pages due.
void JoinCallersList(Game& g);

// W: who is in the game now.
void WhoIsInTheGame(Game& g);

// At every wake, under the action lock: who entered or left and the radio
// for this caller since the last look, as lines for his next main prompt.
void CatchUpWithCallers(Game& g);

// Before the lock is let go for a wait: the records for the web pages when
// they are due. Once it is let go: the pages written.
void NotePagesImage(Game& g);
void WriteDuePages(Game& g);

// The lines that tell a caller about the others: those in `now` that are not
// in `before` entered, those in `before` not in `now` left. Terminal-free.
std::vector<std::string> EnteredAndLeft(const std::vector<CallerOnline>& before, const std::vector<CallerOnline>& now);

// The end of every call, however it ended: the data file closed as an
// action of its own, this call's entry taken off the list, the web pages
// written (when the call was listed and --web is given), the game let go.
void FinishCall(Session& io, CallData& call);

}  // namespace kt
