#pragma once
// What a caller's decision rests on, beside other callers. A decision is one
// command: from the answer at the main prompt (or the arrival in a sector)
// to the next, across every question the command asks. Each record is kept
// as the command first read it; a write of a record that another node has
// changed since is refused whole (StaleRecordError), however often the
// command re-read it. Values that follow from the rest of a record and from
// time, which every node rewrites (a player's score, a planet's growth), do
// not count as a change.

#include "gamedata/config.h"
#include "gamedata/record.h"

namespace kt {

struct Game;

// Begins the next decision (where a command begins).
void BeginDecision(Game& g);

// Whether record n went from `kept` to `now` only by derived values: a
// player record by its score, a planet by its growth to the time it now
// carries.
bool DerivedChangeOnly(const ConfigRecord& config, int n, const Record& kept, const Record& now);

// Lets the data file of `g` tell derived changes from real ones (for as
// long as `g` lives).
void WatchDecisions(Game& g);

}  // namespace kt
