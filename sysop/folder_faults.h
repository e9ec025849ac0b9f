#pragma once
// KTSYSOP check of the game folder as a boundary: what every program refuses
// (a link or other entry at a game file or a league folder, a committed set
// of files naming what no set holds) and what the door's user, who owns the
// game folder, could not write (a file or folder a run as root left its own).

#include <vector>

#include "sysop/universe_check.h"

namespace kt {

// Every such fault of the game folder (the current directory), one per entry.
std::vector<Fault> FolderFaults();

}  // namespace kt
