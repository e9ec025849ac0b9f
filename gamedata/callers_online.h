#pragma once
// Who is in the game now: one entry per call in ktwho.dat, a text file of
// fixed 80-byte lines (CR LF), one line per list slot:
//   node (3) blank, date yyyymmdd (8) blank, seconds since midnight (5)
//   blank, player record (4) blank, the alias, blank-padded to 78.
// An entry counts only while its call holds the slot's lock in ktnodes.lck
// (GameLock::ClaimListSlot): a node killed without cleaning up drops the
// lock with its process, and its line is ignored until the next caller in
// that slot writes over it. Entries change and are read under the list lock,
// so a reader never sees half a line.

#include <optional>
#include <string>
#include <vector>

#include "gamedata/clock.h"

namespace kt {

class GameLock;

constexpr const char* kCallersFileName = "ktwho.dat";
constexpr int kCallerLineSize = 80;
constexpr int kCallerListSlots = 250;

struct CallerOnline {
  int Slot = -1;
  int Node = 0;
  int Record = 0;  // the player record
  std::string Alias;  // as stored (PC characters), control characters left out
  Date Since;
  int SinceSeconds = 0;  // seconds since midnight of `Since`

  bool SameCall(const CallerOnline& o) const {
    return Slot == o.Slot && Node == o.Node && Record == o.Record && Alias == o.Alias && SinceSeconds == o.SinceSeconds &&
           Since.year == o.Since.year && Since.month == o.Since.month && Since.day == o.Since.day;
  }
};

// The line of an entry, and the entry read back; nullopt for a blank or
// damaged line.
std::string CallerLine(const CallerOnline& c);
std::optional<CallerOnline> ParseCallerLine(const std::string& line);

// Whole minutes from `c`'s entry to now (0 when the clock went back).
int MinutesOn(const CallerOnline& c, Clock& clock);

// Enters this call in the list: takes a slot of `lock` and writes the entry.
// False when every slot is taken or the file cannot be written (the call
// goes on unlisted). Throws nothing.
bool EnterCallersList(GameLock& lock, CallerOnline entry);

// Blanks this call's entry (its slot stays held until the lock is let go).
void LeaveCallersList(GameLock& lock);

// The callers in the game now, this call included, in slot order.
std::vector<CallerOnline> ReadCallersList(const GameLock& lock);

}  // namespace kt
