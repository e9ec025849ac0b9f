#pragma once
// Several callers in one universe: what the other nodes did while this
// caller waited. Before each wait this node notes where it stands in the
// nodes' change mark (gamedata/change_mark.h) and the records as it leaves
// them; when the wait ends (the action lock taken again) it reads only the
// records the mark names as changed since, and compares them: ships
// that came into or left the caller's sector, hits on his ship, his sector
// fighters and his planets become lines for his next main prompt (at once
// while he idles there); his ship destroyed by another node ends the call
// by the game's own death path; Genesis begun on another node ends the call
// in order.

#include <string>
#include <vector>

#include "gamedata/record.h"

namespace kt {

struct Game;
struct PlayerRecord;

// Hooks the watch into the door's waits (io.before_wait, io.on_resume,
// io.while_unlocked); the other callers and their radio are caught up with too.
void WatchOtherNodes(Game& g);

// Shows the waiting lines about the other nodes (before the main prompt).
void ShowNodeNotices(Game& g);

// A record another node changed: as this node last saw it, and as it is now.
struct RecordChange {
  int record = 0;
  Record before;
  Record after;
};

// The lines that tell the caller (player record `me`, as he was and is)
// what the records in `changes` (ascending) tell him. Terminal-free.
std::vector<std::string> NodeNotices(const Game& g, int me, const Record& me_before, const Record& me_now,
                                     const std::vector<RecordChange>& changes);

}  // namespace kt
