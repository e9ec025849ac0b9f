#pragma once
// KTSYSOP: the sysop's command-line tool over the game in the current
// directory. Read-only commands (check, players, player, sector, port,
// planet, team, export, stats) read one consistent state and work while
// callers play; writing commands (mend, set, delete, revive) take the game
// exclusively and refuse while anyone plays.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "gamedata/clock.h"

namespace kt {

// Exit statuses.
constexpr int kSysopOk = 0;
constexpr int kSysopFound = 1;      // check found faults; a refusal; a failure to write
constexpr int kSysopBadUsage = 2;   // bad arguments, or the game could not be read

struct SysopIo {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  Clock& clock;
};

// Runs one command; `args` are the words after the program's name.
int RunSysop(const std::vector<std::string>& args, SysopIo& io);

// The --help text.
std::string SysopHelp();

}  // namespace kt
