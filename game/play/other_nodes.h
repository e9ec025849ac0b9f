#pragma once
// Several callers in one universe: what the other nodes did while this
// caller waited. Before each wait this node notes the records as it leaves
// them; when the wait ends (the action lock taken again) it compares: ships
// that came into or left the caller's sector, hits on his ship, his sector
// fighters and his planets become lines for his next main prompt (at once
// while he idles there); his ship destroyed by another node ends the call
// by the game's own death path; Genesis begun on another node ends the call
// in order.

#include <string>
#include <vector>

namespace kt {

struct Game;
struct PlayerRecord;

// Hooks the watch into the door's waits (io.before_wait, io.on_resume,
// io.while_unlocked); the other callers and their radio are caught up with too.
void WatchOtherNodes(Game& g);

// Shows the waiting lines about the other nodes (before the main prompt).
void ShowNodeNotices(Game& g);

// The lines that tell the caller (player record `me`, in sector `sector`)
// what changed between two images of the records 2..LastPlanetRecord
// (`before`, `after`, raw bytes from record 2 on). Terminal-free.
std::vector<std::string> NodeNotices(const Game& g, int me, const std::string& before, const std::string& after);

}  // namespace kt
