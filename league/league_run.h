#pragma once
// KTLEAGUE: send, receive and status of the league in the current folder
// (the game folder), and the nightly league work of KTMAINT.

#include <functional>
#include <ostream>
#include <string>

#include "gamedata/clock.h"
#include "league/league_config.h"

namespace kt {

constexpr int kLeagueDone = 0;
constexpr int kLeagueRefused = 1;
constexpr int kLeagueBadArguments = 2;

// The game folder's league folders.
constexpr const char* kLeagueReadyFolder = "league/ready";    // packets made, not yet given to the mailer
constexpr const char* kLeagueQueuedFolder = "league/queued";  // packets in an attach list; the mailer deletes them
constexpr const char* kLeagueDoneFolder = "league/done";
constexpr const char* kLeagueBadFolder = "league/bad";
constexpr const char* kLeagueLogName = "league.log";  // in league/: one line per packet and send

// How long send waits for a node's .bsy lock held by the mailer.
constexpr double kBusyWaitSeconds = 30;

struct LeagueIo {
  Clock& clock;
  std::ostream& out;
  std::ostream& err;
  double busy_wait_seconds = kBusyWaitSeconds;
  // The action lock around each stretch that reads the game or puts a file
  // set in place (a caller's hold); unset under KTMAINT, which holds the
  // whole game.
  std::function<void()> take_action, release_action;
  // Tells the callers in the game that radio messages arrived (unset under
  // KTMAINT: no one is in the game).
  std::function<void()> radio_arrived;
};

class GameLock;

// Sets io's action lock and radio notice to those of `lock`, a caller's
// shared hold of the game (KTLEAGUE's own).
void UseCallersHold(LeagueIo& io, GameLock& lock);

// The three commands on the game of the current folder, whose game lock the
// caller holds (KTLEAGUE a caller's shared hold, KTMAINT the game). Each
// returns the exit status; a file that cannot be read or written throws
// (std::system_error; LeagueStateError for a state that cannot be read whole).
int LeagueSend(const LeagueConfig& config, LeagueIo& io);
int LeagueReceive(const LeagueConfig& config, LeagueIo& io);
int LeagueStatus(const LeagueConfig& config, LeagueIo& io, bool json);
// Gives every packet waiting in league/ready/ to the mailer, oldest first;
// 1 when a node stayed busy (its packets wait for the next send).
int QueueReady(const LeagueConfig& config, LeagueIo& io);
// KTLEAGUE keygen: makes ktleague.key, this BBS's signing key, and prints its
// public key; refuses when there is one.
int LeagueKeygen(LeagueIo& io);

// KTLEAGUE's command line, the settings and the lock; the exit status.
int RunKtLeague(int argc, char** argv, LeagueIo& io);

// KTMAINT's nightly league work, under its lock: receive then send, when
// ktleague.cfg exists. 0 without settings or when the night's work went
// well (packets refused, or a mailer busy, are told and do not fail it);
// else 1, with what failed told on `err`, and the night is due again.
int NightlyLeague(LeagueIo& io);
// The game is in a league whose night's work has not gone well today:
// KTMAINT run again the same day does it (and only it).
bool LeagueNightDue(Clock& clock);

constexpr const char* kLeagueUsage =
    "KTLEAGUE, the InterBBS league of the Korvex Trader game in the current directory.\n"
    "Usage: KTLEAGUE send | receive | status [--json] | keygen | --help (-h)\n"
    "  send       today's packet for every member, signed, into the mailer's outbound\n"
    "  receive    checks and applies every league packet in the mailer's inbound\n"
    "             (applied ones go to league/done/, refused ones to league/bad/)\n"
    "  status     the league table, each member's last packet, what is queued\n"
    "  --json     with status: the same as one JSON document\n"
    "  keygen     makes ktleague.key, this BBS's signing key, and prints its public key\n"
    "  --help     this text\n"
    "Settings: ktleague.cfg in the game folder (KTSYSOP check checks it).\n"
    "Exit status: 0 done, 1 refused or a packet rejected, 2 bad arguments.\n";

}  // namespace kt
