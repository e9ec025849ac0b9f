/*
 * Dispatches a KTSYSOP command line: RunSysop maps the first word to a command function and hands
 * it the remaining words and the streams. ReadGame and TakeGameForWriting give commands their two
 * ways into the game: a checked snapshot for reading, or a lock for writing. Each prints its own
 * refusal, so callers need only test the result. An exception thrown by a command becomes exit
 * status 1, with its message on the error stream.
 */
#include "sysop/sysop.h"

#include <exception>
#include <functional>
#include <map>

#include "gamedata/folder_checks.h"
#include "gamedata/text.h"
#include "sysop/commands.h"
#include "sysop/game_check.h"

namespace kt {

std::string SysopHelp() {
  return R"(Usage: KTSYSOP COMMAND [ARGUMENTS]
The sysop's tool for the Korvex Trader game in the current directory.

Read-only (they work while callers play):
  check                  report every inconsistency, one line each
  players [--json]       every player, ranked as on the scoreboard
  player N|ALIAS         every field of a player record
  sector N               a sector (and the team or Xannor group it carries)
  port N                 a port
  planet N               a planet
  team N                 a team
  export --json          the whole game as one JSON document
  stats                  the game at a glance

Writing (they refuse while anyone plays):
  mend [--yes]           fix what check reports where the right value is certain
  set N FIELD VALUE      change one field of player N (see `player N` for the names);
                         a value outside what the game can hold is refused with
                         the range, as check reports it
  delete N [--yes]       delete player N, as the maintenance run does (shows what
                         will go and asks first, unless --yes)
  revive N               give dead player N a new ship, as his next call would

Exit status: 0 done (check: no faults), 1 faults found or refused,
2 bad arguments or a game that cannot be read.
)";
}

int BadUsage(SysopIo& io, const std::string& line) {
  io.err << "KTSYSOP: " << line << "\n";
  // Always returns kSysopBadUsage, so callers can return its result directly.
  return kSysopBadUsage;
}

std::optional<GameSnapshot> ReadGame(SysopIo& io) {
  if (!FolderHoldsGame()) {
    io.err << "KTSYSOP: " << NoGameText() << "\n";
    return std::nullopt;
  }
  std::string error;
  std::optional<GameSnapshot> game = GameSnapshot::Read(error);
  if (game) {
    // A snapshot that reads but that UncheckableGame rejects is treated as unreadable. Its reason
    // replaces the error and the snapshot is dropped, so one message covers both cases.
    if (std::optional<std::string> why = UncheckableGame(*game)) error = *why, game.reset();
  }
  if (!game) io.err << "KTSYSOP: cannot read the game: " << error << "\n";
  return game;
}

std::optional<GameLock> TakeGameForWriting(SysopIo& io) {
  if (!FolderHoldsGame()) {
    io.err << "KTSYSOP: " << NoGameText() << "\n";
    return std::nullopt;
  }
  // The files are checked before the lock is tried, so an unwritable file is reported as such
  // rather than as a game in use.
  if (std::optional<std::string> refusal = UnwritableGameFiles("KTSYSOP")) {
    io.err << "KTSYSOP: " << *refusal << " Nothing was changed.\n";
    return std::nullopt;
  }
  std::optional<GameLock> lock = GameLock::TryTake(".");
  if (!lock) io.err << "KTSYSOP: the game is in use (a caller or another program); nothing was changed.\n";
  return lock;
}

int RunSysop(const std::vector<std::string>& args, SysopIo& io) {
  using Command = std::function<int(const Args&, SysopIo&)>;
  // Built once. The key is the exact first word, so command names are case-sensitive.
  static const std::map<std::string, Command> commands = {
      {"check", CheckCommand},   {"mend", MendCommand},     {"players", PlayersCommand},
      {"player", PlayerCommand}, {"set", SetCommand},       {"delete", DeleteCommand},
      {"revive", ReviveCommand}, {"sector", SectorCommand}, {"port", PortCommand},
      {"planet", PlanetCommand}, {"team", TeamCommand},     {"export", ExportCommand},
      {"stats", StatsCommand},
  };
  if (args.empty()) return BadUsage(io, "a command is needed (KTSYSOP --help lists them)");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    io.out << SysopHelp();
    return kSysopOk;
  }
  auto it = commands.find(args[0]);
  if (it == commands.end()) {
    BadUsage(io, "unknown command \"" + WithoutControlBytes(args[0]) + "\"; nothing was done.");
    io.err << SysopHelp();
    return kSysopBadUsage;
  }
  const Args rest(args.begin() + 1, args.end());
  // A --help or -h anywhere after the command prints the help and runs nothing, whatever else is
  // given. The word help itself is recognised only in first place.
  for (const std::string& a : rest)
    if (a == "--help" || a == "-h") {
      io.out << SysopHelp();
      return kSysopOk;
    }
  try {
    return it->second(rest, io);
  } catch (const std::exception& e) {
    // Flushing first keeps any partial output ahead of the error message when both streams go to
    // one terminal.
    io.out.flush();
    io.err << "KTSYSOP: " << e.what() << "\n";
    return kSysopFound;
  }
}

}  // namespace kt
