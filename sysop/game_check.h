#pragma once
// KTSYSOP check: every fault of a game read whole, the data file's own shape
// first (a file cut short, a journal or a new file left behind), then the
// records and the side files.

#include <optional>
#include <string>
#include <vector>

#include "sysop/game_snapshot.h"
#include "sysop/universe_check.h"

namespace kt {

// Why the game cannot be checked at all (record 1 names no universe of the
// game's layout); nullopt when it can.
std::optional<std::string> UncheckableGame(const GameSnapshot& game);

// The files of the game that a set of new files replaces together.
constexpr const char* kGameFiles[] = {"ktdata.dat", "ktname.dat", "ktmesg.dat", "ktrmsg.dat"};
// A file-set manifest (ktfiles.jnl) not yet settled, and new or temporary
// files (name.new, name.append, name.tmp) a killed program left beside the
// game's files.
std::vector<std::string> LeftoverFiles();

// Every fault, one per line, in the order: the files, the records, the warps,
// the side files.
std::vector<Fault> CheckGame(const GameSnapshot& game);

}  // namespace kt
