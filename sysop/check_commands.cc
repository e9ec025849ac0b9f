// KTSYSOP check and mend.

#include <optional>

#include "gamedata/data_file.h"
#include "gamedata/data_file_check.h"
#include "gamedata/game_lock.h"
#include "league/league_config.h"
#include "league/league_state.h"
#include "league/signing_key.h"
#include "server/server_config.h"
#include "sysop/commands.h"
#include "sysop/game_check.h"
#include "sysop/game_view.h"
#include "sysop/mend.h"

namespace kt {

namespace {

// The league's settings, this BBS's signing key and the league's state,
// when the game is in a league.
std::vector<Fault> LeagueFaults() {
  // With no league settings the game stands alone, so none of the three league checks runs and the
  // list stays empty.
  std::vector<Fault> faults;
  if (!LeagueConfigExists()) return faults;
  // Each line is tagged with the file it concerns, so the printed fault names the league settings,
  // the key or the state file.
  for (const std::string& line : LeagueConfigFaults()) faults.push_back({kLeagueConfigName, line});
  for (const std::string& line : LeagueKeyFaults()) faults.push_back({kLeagueKeyName, line});
  for (const std::string& line : LeagueStateFaults()) faults.push_back({kLeagueStatePath, line});
  return faults;
}

// The door server's settings, when the game has them.
std::vector<Fault> ServerFaults() {
  std::vector<Fault> faults;
  // A game without door server settings has nothing here to check, so the list stays empty.
  if (!ServerConfigExists()) return faults;
  for (const std::string& line : ServerConfigFaults()) faults.push_back({kServerConfigName, line});
  return faults;
}

void PrintFaults(SysopIo& io, const std::vector<Fault>& faults) {
  // Each line passes through Shown, so control bytes stored in a damaged file print as "?" instead
  // of reaching the terminal.
  for (const Fault& f : faults) io.out << Shown(f.Line()) << "\n";
}

}  // namespace

int CheckCommand(const Args& args, SysopIo& io) {
  if (!args.empty()) return BadUsage(io, "check takes no arguments");
  std::optional<GameSnapshot> game = ReadGame(io);
  // ReadGame has already printed the reason when it yields nothing.
  if (!game) return kSysopBadUsage;
  // Game faults come first, then the league's, then the server's, which is the order they print
  // in.
  std::vector<Fault> faults = CheckGame(*game);
  for (const Fault& f : LeagueFaults()) faults.push_back(f);
  for (const Fault& f : ServerFaults()) faults.push_back(f);
  PrintFaults(io, faults);
  if (faults.empty()) {
    io.out << "No faults found.\n";
    return kSysopOk;
  }
  // Example: three faults print "3 faults found." and the status tells a script that faults exist.
  io.out << faults.size() << (faults.size() == 1 ? " fault" : " faults") << " found.\n";
  return kSysopFound;
}

int MendCommand(const Args& args, SysopIo& io) {
  bool yes = false;
  for (const std::string& a : args) {
    if (a == "--yes" || a == "-y") yes = true;
    else return BadUsage(io, "mend takes only --yes, not \"" + a + "\"");
  }
  // The lock is taken before the game is read, so no caller can change the records between the
  // check, the plan and the writes.
  std::optional<GameLock> lock = TakeGameForWriting(io);
  if (!lock) return kSysopFound;
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  const std::vector<Fault> before = CheckGame(*game);
  // Example: a last planet record of N needs exactly N times kRecordSize bytes; any other size
  // means records are missing or cut, and mend refuses to write around them.
  if (game->DataBytes() != static_cast<long long>(game->Stored().LastPlanetRecord()) * kRecordSize) {
    PrintFaults(io, before);
    io.err << "KTSYSOP: " << kDataFileName
           << " is not whole (records are missing or cut); mend changes nothing in it. Nothing was changed.\n";
    return kSysopFound;
  }
  const MendPlan plan = PlanMend(*game);
  if (plan.Empty()) {
    io.out << "Nothing to mend with certainty.\n";
  } else {
    io.out << "KTSYSOP mend will make these changes:\n";
    for (const std::string& change : plan.Changes) io.out << "  " << Shown(change) << "\n";
    // Without --yes the sysop must answer; anything but y, Y or yes, an empty line included,
    // leaves the game untouched.
    if (!yes) {
      io.out << "Make these " << plan.Changes.size() << " changes (y/N)? " << std::flush;
      std::string answer;
      std::getline(io.in, answer);
      if (answer != "y" && answer != "Y" && answer != "yes") {
        io.out << "Nothing was changed.\n";
        return kSysopFound;
      }
    }
    ApplyMend(plan);
    io.out << plan.Changes.size() << (plan.Changes.size() == 1 ? " change" : " changes") << " made.\n";
  }
  std::string error;
  // The game is read afresh from disk, so what is reported as left is what the files now hold.
  std::optional<GameSnapshot> after = GameSnapshot::Read(error);
  if (!after) return BadUsage(io, "cannot read the game after mending: " + error);
  const std::vector<Fault> left = CheckGame(*after);
  if (left.empty()) {
    io.out << "No faults left.\n";
    return kSysopOk;
  }
  // When the plan put a left-behind file set in place, the settled files may hold faults this
  // run's plan was made before seeing.
  if (plan.SettleFiles && !PlanMend(*after).Empty())
    io.out << "The files are in place now; run KTSYSOP mend again for what it can fix in them.\n";
  io.out << "Left as they are (no certain fix):\n";
  for (const Fault& f : left) io.out << "  " << Shown(f.Line()) << "\n";
  return kSysopFound;
}

}  // namespace kt
