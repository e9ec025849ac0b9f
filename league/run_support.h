#pragma once
// What KTLEAGUE's commands share: the clock's sequence scale, the league log,
// the two locks a run takes, the packets' file names and the picture of the
// universe a run works from.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/record_source.h"
#include "league/league_config.h"
#include "league/league_run.h"

namespace kt {

// Seconds since 1970 by the clock: a send's sequence number is never below
// it, and a packet more than kSequenceLeadSeconds ahead of it is refused.
long long ClockSeconds(Clock& clock);
constexpr long long kSequenceLeadSeconds = 86400;
// "mm-dd-yyyy hh:mm:ss" by the clock.
std::string Now(Clock& clock);

// The league log, league/league.log: every line is shown at once and kept
// for one write (and one flush) of the run's lines at Flush or at the end.
class LeagueLog {
 public:
  explicit LeagueLog(LeagueIo& io) : io_(io) {}
  ~LeagueLog();
  LeagueLog(const LeagueLog&) = delete;
  LeagueLog& operator=(const LeagueLog&) = delete;
  void Add(const std::string& line);
  // Throws std::system_error.
  void Flush();

 private:
  LeagueIo& io_;
  std::string pending_;
};

// Appends whole lines to league/league.log (the folder refused when it is a
// link). Throws std::system_error.
void AppendToLeagueLog(const std::string& lines);

// The callers' action lock for one scope (nothing under KTMAINT's hold).
class ActionScope {
 public:
  explicit ActionScope(LeagueIo& io);
  ~ActionScope();
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;

 private:
  LeagueIo& io_;
};

// One league run at a time in a game folder (send, receive, the night's
// work): an exclusive lock on the league folder, held for the run, waited for.
class LeagueRunLock {
 public:
  LeagueRunLock();  // makes the league's folders first; throws std::system_error
  ~LeagueRunLock();
  LeagueRunLock(const LeagueRunLock&) = delete;
  LeagueRunLock& operator=(const LeagueRunLock&) = delete;

 private:
  int fd_ = -1;
};

// ktleague-FROM-TO-SEQUENCE.ktl, and back (nullopt for any other name).
std::string PacketName(int from, int to, long long sequence);
struct PacketFileName {
  int From = 0, To = 0;
  long long Sequence = 0;
};
std::optional<PacketFileName> ReadPacketName(const std::string& name);

// Where a packet for `to` goes: to the member, or to the hub when the
// settings name one.
const LeagueMember* NextHop(const LeagueConfig& config, int to);

// The universe as one read of ktdata.dat under the action lock (what a
// killed program left settled first): its settings, records and game day.
struct GameImage {
  ConfigRecord Config;
  RecordImage Records{""};
  int Day = 0;
};
GameImage ReadGameImage(LeagueIo& io);

// The living players, by record: their aliases upper-cased.
std::vector<std::pair<int, std::string>> LivingTraders(const RecordSource& records, const ConfigRecord& config);

// Finishes under the action lock what a killed league run left committed.
void SettleLeftBehind(LeagueIo& io);

}  // namespace kt
