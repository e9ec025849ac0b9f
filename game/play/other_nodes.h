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

#include "door/action_scope.h"
#include "gamedata/record.h"

namespace kt {

struct Game;
struct PlayerRecord;

// The watch at the edges of every action (door/action_scope.h): when the
// action lock is taken, what the other nodes did (the other callers and
// their radio too); before it goes, what this node leaves; once it is gone,
// the web pages due. Set as the session's edges for the game's lifetime.
class NodeWatch : public ActionEdges {
 public:
  explicit NodeWatch(Game& g) : g_(g) {}
  void Begun() override;
  void Ending() override;
  void Released() override;
  void Ended() override;

 private:
  Game& g_;
};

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
