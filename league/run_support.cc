/*
 * Holds what the league commands share. There is a clock turned into seconds since 1970 and a log
 * that shows each line at once and writes the run's lines together. There are two locks: the
 * caller's action lock, held for a scope, and a flock on the league folder that keeps a run alone
 * in the folder. The rest converts packet file names both ways, picks the next hop, and reads the
 * universe once under the action lock.
 */
#include "league/run_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_folder.h"
#include "gamedata/records.h"
#include "gamedata/system_error.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "league/league_files.h"
#include "league/league_state.h"

namespace kt {

long long ClockSeconds(Clock& clock) {
  const Date d = clock.Today();
  std::tm t{};
  // tm_sec may be up to 86399. mktime normalises it: 3725 seconds becomes 01:02:05. A tm_isdst of
  // -1 lets mktime work out whether daylight saving time applies to local time.
  t.tm_year = d.year - 1900, t.tm_mon = d.month - 1, t.tm_mday = d.day;
  t.tm_sec = static_cast<int>(clock.SecondsSinceMidnight());
  t.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&t));
}

std::string Now(Clock& clock) { return DateText(clock.Today()) + " " + TimeText(clock.SecondsSinceMidnight()); }

LeagueLog::~LeagueLog() {
  // A destructor must not throw, so a failed write is reported on the error stream instead.
  try {
    Flush();
  } catch (const std::exception& e) {
    io_.err << "KTLEAGUE: " << e.what() << "\n";
  }
}

void LeagueLog::Add(const std::string& line) {
  const std::string shown = WithoutControlBytes(line);
  io_.out << shown << "\n";
  pending_ += Now(io_.clock) + " " + shown + kLineEnd;
}

void LeagueLog::Flush() {
  if (pending_.empty()) return;
  // pending_ is emptied before the write, so if AppendToLeagueLog throws, the destructor finds
  // nothing to write again.
  const std::string lines = std::move(pending_);
  pending_.clear();
  AppendToLeagueLog(lines);
}

void AppendToLeagueLog(const std::string& lines) {
  MakeOwnFolder(kLeagueFolder);
  AppendToFile(kLeagueFolder, kLeagueLogName, lines);
}

ActionScope::ActionScope(LeagueIo& io) : io_(io) {
  // Either callback may be empty. The scope then takes or releases nothing.
  if (io_.take_action) io_.take_action();
}

ActionScope::~ActionScope() {
  if (io_.release_action) io_.release_action();
}

LeagueRunLock::LeagueRunLock() {
  for (const char* f : {kLeagueReadyFolder, kLeagueQueuedFolder, kLeagueDoneFolder, kLeagueBadFolder}) MakeOwnFolder(f);
  // O_NOFOLLOW refuses a league folder that is a symbolic link.
  fd_ = ::open(kLeagueFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno("cannot open the folder " + std::string(kLeagueFolder));
  // flock blocks until the other run ends. An interrupted wait is retried. For any other failure
  // the fd is closed, and errno is saved around close() so ThrowErrno reports the flock error.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd_);
    errno = error;
    ThrowErrno("cannot lock the folder " + std::string(kLeagueFolder));
  }
}

LeagueRunLock::~LeagueRunLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string PacketName(int from, int to, long long sequence) {
  return "ktleague-" + std::to_string(from) + "-" + std::to_string(to) + "-" + std::to_string(sequence) + ".ktl";
}

std::optional<PacketFileName> ReadPacketName(const std::string& name) {
  PacketFileName n;
  char end = 0;
  // %c reads the last character so that "kt" plus any letter can be told apart. Rendering the
  // numbers again then refuses any other spelling: "ktleague-3-07-5.ktl" prints back as "-7-" and
  // is refused.
  if (std::sscanf(name.c_str(), "ktleague-%d-%d-%lld.kt%c", &n.From, &n.To, &n.Sequence, &end) != 4 || end != 'l' ||
      name != PacketName(n.From, n.To, n.Sequence))
    return std::nullopt;
  return n;
}

const LeagueMember* NextHop(const LeagueConfig& config, int to) {
  // With a hub, everything goes through it, except packets addressed to the hub itself.
  if (config.Hub != 0 && config.Hub != to) return config.Member(config.Hub);
  return config.Member(to);
}

GameImage ReadGameImage(LeagueIo& io) {
  GameImage g;
  ActionScope lock(io);
  DataFile file;
  file.OpenExisting(GameFilePath(kDataFileName));
  // Records 1 to RecordCount are read in one read under the action lock. Record 1 holds the
  // settings.
  g.Records = RecordImage(file.ReadBytes(1, file.RecordCount()));
  g.Config = CorrectConfig(DecodeConfig(g.Records.ReadRecord(1)), Program::kGame);
  g.Day = DayNumber(g.Config.BaseYear(), io.clock.Today());
  return g;
}

std::vector<std::pair<int, std::string>> LivingTraders(const RecordSource& records, const ConfigRecord& config) {
  std::vector<std::pair<int, std::string>> traders;
  // Player records start at 2, after the settings record.
  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    const PlayerRecord p = DecodePlayer(records.ReadRecord(r));
    if (!p.IsFree() && !p.IsDead()) traders.push_back({r, UpperCased(ShownName(p.Alias))});
  }
  return traders;
}

void SettleLeftBehind(LeagueIo& io) {
  const GameFolder folder(".");
  // Without a file-set manifest there is nothing to settle, and the action lock is not taken.
  if (!folder.Stat(kFileSetManifestName)) return;
  ActionScope lock(io);
  SettleFileSet(".");
}

}  // namespace kt
