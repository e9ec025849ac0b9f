/*
 * Drives the KTLEAGUE command and the maintenance run's nightly league work. RunKtLeague checks
 * the arguments, loads the settings and enters the game lock. Through UseCallersHold it hands the
 * lock's action hold and radio notice to LeagueIo, then dispatches to status, send or receive.
 * Send and receive go through LoggedRun, so a failure is also written to the league log.
 * NightlyLeague runs receive and then send and prunes old set-aside packets. It writes night.txt
 * with today's date only when no step threw, and LeagueNightDue reads that file to decide whether
 * the night's work is still owed.
 */
#include "league/league_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "gamedata/folder_checks.h"
#include "gamedata/change_mark.h"
#include "gamedata/game_folder.h"
#include "gamedata/game_lock.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/write_hook.h"
#include "league/league_files.h"
#include "league/league_state.h"
#include "league/league_table.h"
#include "league/run_support.h"
#include "league/signing_key.h"
#include "sysop/json_writer.h"

namespace kt {

namespace {

// Packets set aside (applied, or refused) are kept this long for the sysop.
constexpr long long kKeptPacketDays = 30;
// The day the night's league work last went well: "mm-dd-yyyy".
constexpr const char* kLeagueNightName = "night.txt";

// The universe's standings, as one read under the action lock.
struct OwnGame {
  int Day = 0;
  OwnStandings Standings;
};
// One game image supplies both the day and the standings, so the two always come from the same
// read.
OwnGame ReadOwnGame(LeagueIo& io) {
  const GameImage image = ReadGameImage(io);
  return {image.Day, ReadOwnStandings(image.Records, image.Config)};
}

// Runs a send or a receive; one that fails is told in the league log too.
int LoggedRun(LeagueIo& io, const std::string& command, const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::exception& e) {
    // If appending to the log fails as well, that error is swallowed, so the rethrow below always
    // carries the run's own exception.
    try {
      AppendToLeagueLog(Now(io.clock) + " " + command + " stopped: " + WithoutControlBytes(e.what()) + kLineEnd);
    } catch (const std::exception&) {
      // the error itself is told on the screen
    }
    throw;
  }
}

}  // namespace

int LeagueKeygen(LeagueIo& io) {
  std::optional<SigningKey> key;
  // A key file that cannot be made and one that already exists both end the command refused, with
  // different messages. The existing file is left untouched.
  try {
    key = CreateLeagueKeyFile();
  } catch (const std::exception& e) {
    io.err << "KTLEAGUE: " << e.what() << "; no key was made.\n";
    return kLeagueRefused;
  }
  if (!key) {
    io.err << "KTLEAGUE: " << kLeagueKeyName
           << " exists already; nothing was done. KTLEAGUE status shows its public key.\n";
    return kLeagueRefused;
  }
  io.out << "Made " << kLeagueKeyName << ", this BBS's signing key (mode 600: only this BBS reads it).\n"
            "Keep a copy of it somewhere safe.\n"
            "This BBS's public key, for the member line the other sysops write for it:\n"
         << key->Public().Hex() << "\n";
  return kLeagueDone;
}

// Missing signing key is not fatal here. Its error text is kept in no_key, and the output shows it
// in place of the public key.
int LeagueStatus(const LeagueConfig& config, LeagueIo& io, bool json) {
  const OwnGame game = ReadOwnGame(io);
  const LeagueState state = LoadLeagueState();
  const std::vector<OutgoingRadio> outbox = LoadOutbox();
  std::optional<LeaguePublicKey> own_key;
  std::string no_key;
  try {
    own_key = LoadLeagueKey().Public();
  } catch (const std::exception& e) {
    no_key = e.what();
  }
  const LeagueTable table = BuildLeagueTable(config, state, game.Standings);
  struct Waiting {
    std::string File, Where;
    int To = 0;
  };
  std::vector<Waiting> waiting;
  // Files in the ready and queued folders whose names ReadPacketName rejects are not listed.
  for (const char* folder : {kLeagueReadyFolder, kLeagueQueuedFolder})
    for (const std::string& name : RegularFiles(folder))
      if (std::optional<PacketFileName> n = ReadPacketName(name))
        waiting.push_back({name, folder == kLeagueReadyFolder ? "not yet given to the mailer" : "in the mailer's outbound",
                           n->To});
  if (json) {
    JsonWriter w(io.out);
    w.BeginObject();
    w.Field("league", config.League);
    w.Key("bbs");
    w.BeginObject();
    w.Field("number", static_cast<double>(config.Bbs));
    w.Field("name", config.Name);
    w.Field("address", config.Address.Text());
    // In JSON, public_key is null when the key could not be loaded.
    if (own_key) {
      w.Field("public_key", own_key->Hex());
    } else {
      w.Key("public_key");
      w.Null();
    }
    w.Field("day", static_cast<double>(game.Day));
    w.Field("last_sent", static_cast<double>(state.LastSent));
    w.EndObject();
    w.Key("traders");
    w.BeginArray();
    for (const LeagueTraderRow& r : table.Traders) {
      w.BeginObject();
      w.Field("rank", static_cast<double>(r.Rank));
      w.Field("bbs", static_cast<double>(r.Bbs));
      w.Field("bbs_name", r.BbsName);
      w.Field("alias", r.Trader.Alias);
      w.Field("score", static_cast<double>(r.Trader.Score));
      w.Field("ports", static_cast<double>(r.Trader.Ports));
      w.Field("planets", static_cast<double>(r.Trader.Planets));
      w.Field("team", static_cast<double>(r.Trader.Team));
      w.EndObject();
    }
    w.EndArray();
    w.Key("teams");
    w.BeginArray();
    for (const LeagueTeamRow& r : table.Teams) {
      w.BeginObject();
      w.Field("rank", static_cast<double>(r.Rank));
      w.Field("bbs", static_cast<double>(r.Bbs));
      w.Field("bbs_name", r.BbsName);
      w.Field("team", static_cast<double>(r.Team.Number));
      w.Field("name", r.Team.Name);
      w.Field("score", static_cast<double>(r.Team.Score));
      w.EndObject();
    }
    w.EndArray();
    w.Key("members");
    w.BeginArray();
    for (const LeagueMember& m : config.Members) {
      w.BeginObject();
      w.Field("bbs", static_cast<double>(m.Bbs));
      w.Field("name", m.Name);
      w.Field("address", m.Address.Text());
      w.Field("public_key", m.Key.Hex());
      // A member with no standing yet gets last_packet null, never a missing key.
      if (const MemberStanding* s = state.Find(m.Bbs)) {
        w.Key("last_packet");
        w.BeginObject();
        w.Field("sequence", static_cast<double>(s->Sequence));
        w.Field("day", static_cast<double>(s->Day));
        w.Field("applied", s->Received);
        w.EndObject();
      } else {
        w.Key("last_packet");
        w.Null();
      }
      w.EndObject();
    }
    w.EndArray();
    w.Key("queued");
    w.BeginObject();
    w.Key("packets");
    w.BeginArray();
    for (const Waiting& q : waiting) {
      w.BeginObject();
      w.Field("file", q.File);
      w.Field("to", static_cast<double>(q.To));
      w.Field("where", q.Where);
      w.EndObject();
    }
    w.EndArray();
    w.Key("radio");
    w.BeginArray();
    for (const OutgoingRadio& r : outbox) {
      w.BeginObject();
      w.Field("bbs", static_cast<double>(r.Bbs));
      w.Field("to", r.Line.To);
      w.Field("from", r.Line.From);
      w.Field("text", r.Line.Text);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndObject();
    // The writer leaves no line end after the closing brace, so one is added here.
    io.out << "\n";
    return kLeagueDone;
  }
  io.out << "League " << config.League << ": BBS " << config.Bbs << " " << config.Name << " (" << config.Address.Text()
         << "), day " << game.Day << "\n";
  if (own_key) io.out << "This BBS's public key: " << own_key->Hex() << "\n\n";
  else io.out << "This BBS cannot sign packets: " << no_key << "\n\n";
  for (const std::string& line : LeagueTableLines(table)) io.out << line << "\n";
  io.out << "\nMembers' last packets:\n";
  for (const LeagueMember& m : config.Members) {
    io.out << "  " << RightField(3, std::to_string(m.Bbs)) << " " << PadField(24, m.Name) << " "
           << PadField(16, m.Address.Text()) << " ";
    if (const MemberStanding* s = state.Find(m.Bbs))
      io.out << "packet " << s->Sequence << ", day " << s->Day << ", applied " << s->Received << "\n";
    else
      io.out << "none yet\n";
  }
  io.out << "\nQueued:\n";
  for (const Waiting& q : waiting) io.out << "  " << q.File << " for BBS " << q.To << ", " << q.Where << "\n";
  // The outbox is given only as a count of radio lines in the text form; JSON lists each line.
  io.out << "  " << outbox.size() << " radio line(s) for the next send\n";
  return kLeagueDone;
}

// Each lambda captures `lock` by reference, so io must not call them after the lock is gone. In
// RunKtLeague the lock lives until the command returns.
void UseCallersHold(LeagueIo& io, GameLock& lock) {
  io.take_action = [&lock] { lock.TakeAction(); };
  io.release_action = [&lock] { lock.ReleaseAction(); };
  // A failed change bump only delays the notice; the radio file itself has already been committed.
  io.radio_arrived = [&lock] {
    try {
      lock.Changes().Bump({kRadioChannel});
    } catch (const std::exception&) {
      // the messages are kept; each caller reads them at his next radio check
    }
  };
}

int RunKtLeague(int argc, char** argv, LeagueIo& io) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto bad = [&](const std::string& why) {
    io.err << "KTLEAGUE: " << why << "\n" << kLeagueUsage;
    return kLeagueBadArguments;
  };
  // Help is only recognised as the sole argument.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    io.out << kLeagueUsage;
    return kLeagueDone;
  }
  bool json = false;
  // "status --json" is the only accepted two-argument form; anything else must be exactly one of
  // the four commands.
  if (args.size() == 2 && args[0] == "status" && args[1] == "--json") json = true;
  else if (args.size() != 1 ||
           (args[0] != "send" && args[0] != "receive" && args[0] != "status" && args[0] != "keygen"))
    return bad(args.empty() ? "no command given" : "unknown command or option \"" + WithoutControlBytes(args[0]) + "\"");
  // keygen runs before the settings are loaded and before the game lock is taken, so it works on a
  // BBS with no league settings yet.
  if (args[0] == "keygen") return LeagueKeygen(io);
  std::vector<std::string> faults;
  std::optional<LeagueConfig> config = LoadLeagueConfig(faults);
  if (!config) {
    for (const std::string& f : faults) io.err << "KTLEAGUE: " << kLeagueConfigName << " " << f << "\n";
    io.err << "KTLEAGUE: nothing was done.\n";
    return kLeagueRefused;
  }
  // The writable-files check is skipped for status, since status only reads.
  if (args[0] != "status")
    if (std::optional<std::string> refusal = UnwritableGameFiles("KTLEAGUE")) {
      io.err << "KTLEAGUE: " << *refusal << " Nothing was done.\n";
      return kLeagueRefused;
    }
  try {
    EntryRefusal why{};
    // A nullopt lock means another program holds the game, so nothing is touched.
    std::optional<GameLock> lock = GameLock::Enter(".", &why);
    if (!lock) {
      io.err << "KTLEAGUE: the game is taken by the maintenance run or a sysop's program; nothing was done. "
                "Run KTLEAGUE again later.\n";
      return kLeagueRefused;
    }
    UseCallersHold(io, *lock);
    if (args[0] == "status") return LeagueStatus(*config, io, json);
    // Exceptions from send or receive are logged by LoggedRun, then caught below and reported as a
    // refusal.
    return LoggedRun(io, args[0], [&] { return args[0] == "send" ? LeagueSend(*config, io) : LeagueReceive(*config, io); });
  } catch (const std::exception& e) {
    io.err << "KTLEAGUE: " << e.what() << "\n";
    return kLeagueRefused;
  }
}

namespace {

// Removes the packets of league/done and league/bad older than
// kKeptPacketDays by the clock.
void PruneSetAside(LeagueIo& io) {
  // With the clock at 3,000,000 seconds, before is 3,000,000 - 30 * 86400 = 408,000. Only entries
  // last modified before that moment are removed.
  const long long before = ClockSeconds(io.clock) - kKeptPacketDays * 86400;
  for (const char* folder : {kLeagueDoneFolder, kLeagueBadFolder}) {
    const kt::GameFolder dir(folder);
    int removed = 0;
    // Whatever was set aside there: packets, and the links and pipes found in the inbound.
    for (const FolderEntry& e : FolderEntries(folder)) {
      // Folders, entries changed within the kept period, and names with control characters are
      // never removed.
      if (S_ISDIR(e.Stat.st_mode) || e.Stat.st_mtime >= before || !IsPlainFileName(e.Name)) continue;
      BeforeFileWrite();
      if (dir.Remove(e.Name)) ++removed;
    }
    // The log gets a line only when something was removed from that folder.
    if (removed)
      LeagueLog(io).Add("removed " + std::to_string(removed) + " packet(s) older than " +
                        std::to_string(kKeptPacketDays) + " days from " + folder);
  }
}

}  // namespace

// No settings means no league work is ever due. Otherwise the night is due unless night.txt reads
// exactly today's date followed by the line end.
bool LeagueNightDue(Clock& clock) {
  if (!LeagueConfigExists()) return false;
  try {
    const std::optional<std::string> done = GameFolder(kLeagueFolder).Read(kLeagueNightName);
    return !done || *done != DateText(clock.Today()) + kLineEnd;
  } catch (const std::exception&) {
    return true;  // no league folder yet, or a mark that cannot be read
  }
}

int NightlyLeague(LeagueIo& io) {
  if (!LeagueConfigExists()) return kLeagueDone;
  std::vector<std::string> faults;
  std::optional<LeagueConfig> config = LoadLeagueConfig(faults);
  if (!config) {
    for (const std::string& f : faults) io.err << "KTMAINT: " << kLeagueConfigName << " " << f << "\n";
    io.err << "KTMAINT: no league packets were sent or received; KTMAINT run again today tries again.\n";
    return kLeagueRefused;
  }
  io.out << "\nLeague " << config->League << ": receiving and sending packets.\n";
  // Until this night's work has gone well, it is due.
  try {
    // The mark is removed before any work starts. A run that stops partway therefore leaves the
    // night due, and the next KTMAINT run repeats it.
    MakeOwnFolder(kLeagueFolder);
    GameFolder(kLeagueFolder).Remove(kLeagueNightName);
  } catch (const std::exception& e) {
    io.err << "KTMAINT: league: " << e.what() << "\n";
    return kLeagueRefused;
  }
  // A packet refused or a mailer busy is told, and the night goes on; a
  // failure (a file that cannot be read or written) fails the night.
  bool failed = false;
  // Each command runs even if the other threw; a refused packet returns a status rather than
  // throwing, so it does not set failed.
  for (const char* command : {"receive", "send"}) {
    try {
      LoggedRun(io, command, [&] {
        return std::string(command) == "send" ? LeagueSend(*config, io) : LeagueReceive(*config, io);
      });
    } catch (const std::exception& e) {
      io.err << "KTMAINT: league " << command << ": " << e.what() << "\n";
      failed = true;
    }
  }
  try {
    PruneSetAside(io);
    // The mark goes through a temporary file and Replace. It is written only when receive, send
    // and pruning all completed without an exception.
    if (!failed) GameFolder(kLeagueFolder).Replace(kLeagueNightName, std::string(kLeagueNightName) + ".tmp",
                                                   DateText(io.clock.Today()) + kLineEnd);
  } catch (const std::exception& e) {
    io.err << "KTMAINT: league: " << e.what() << "\n";
    failed = true;
  }
  if (failed)
    io.err << "KTMAINT: the league's work of the night failed; KTMAINT run again today tries it again (and only it).\n";
  // Refused only for thrown failures; a night whose receive or send merely refused a packet still
  // counts as done.
  return failed ? kLeagueRefused : kLeagueDone;
}

}  // namespace kt
