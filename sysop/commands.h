#pragma once
// The sub-commands of KTSYSOP, each given its arguments (after the command's
// name) and returning the exit status.

#include <string>
#include <vector>

#include "gamedata/game_lock.h"
#include "sysop/game_snapshot.h"
#include "sysop/sysop.h"

namespace kt {

using Args = std::vector<std::string>;

// One line to the error stream and the status of bad arguments.
int BadUsage(SysopIo& io, const std::string& line);
// The game read for a read-only command; nullopt after the error line
// (status kSysopBadUsage).
std::optional<GameSnapshot> ReadGame(SysopIo& io);

// The game taken for a writing command: refused (after the error line) in a
// folder without a game or one this user cannot write, before any lock file
// is made, and while anyone plays.
std::optional<GameLock> TakeGameForWriting(SysopIo& io);

int CheckCommand(const Args& args, SysopIo& io);
int MendCommand(const Args& args, SysopIo& io);

int PlayersCommand(const Args& args, SysopIo& io);
int PlayerCommand(const Args& args, SysopIo& io);
int SetCommand(const Args& args, SysopIo& io);
int DeleteCommand(const Args& args, SysopIo& io);
int ReviveCommand(const Args& args, SysopIo& io);

int SectorCommand(const Args& args, SysopIo& io);
int PortCommand(const Args& args, SysopIo& io);
int PlanetCommand(const Args& args, SysopIo& io);
int TeamCommand(const Args& args, SysopIo& io);
int ExportCommand(const Args& args, SysopIo& io);
int StatsCommand(const Args& args, SysopIo& io);

}  // namespace kt
