#pragma once
// KTSYSOP mend: the faults of the check whose right value is certain, put
// right the way the game's own rules would have left them: ports owned
// recounted, team slots of players not in the team cleared, fighters of dead
// players handed to the Mercenaries and a dead player's ship taken out of
// its sector as a death does (fighters of free records removed as a deletion
// does), alias lines of free records dropped, a journal
// settled or dropped, a file set a killed program committed put in place (or
// the new files of one it never committed removed), a missing last line end
// added.

#include <map>
#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/record.h"
#include "sysop/game_snapshot.h"

namespace kt {

struct MendPlan {
  std::vector<std::string> Changes;      // each change as the sysop sees it, before it is made
  std::map<int, Record> Records;         // the records as they become
  bool SettleFiles = false;              // a committed file set is put in place (nothing else is planned then)
  std::vector<std::string> DropNewFiles;  // new files of a set never committed
  bool SettleJournal = false;            // ktdata.jnl is finished or dropped
  std::vector<std::string> DropAliases;  // aliases whose lines leave ktname.dat
  std::vector<std::string> EndLastLine;  // text files that get a line end after their last line

  bool Empty() const { return Changes.empty(); }
};

// What mend would change in this game (nothing is written).
MendPlan PlanMend(const GameSnapshot& game);

// Makes the changes: the records in one transaction of the data file (opened
// here, which settles the journal), then the side files. The caller holds
// the game exclusively. Throws std::system_error.
void ApplyMend(const MendPlan& plan);

}  // namespace kt
