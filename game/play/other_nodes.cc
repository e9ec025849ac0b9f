#include "game/play/other_nodes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "door/end_call.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/call.h"
#include "game/combat/answers.h"
#include "game/combat/destruction.h"
#include "game/game.h"
#include "game/play/presence.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

constexpr int kFirstImageRecord = 2;
// Changed records no further apart than this are read at once.
constexpr int kOneReadSpan = 64;

// Record `n` out of an image that starts at record 2; a zero record past its end.
Record ImageRecord(const std::string& image, int n) {
  Record r;
  const size_t at = static_cast<size_t>(n - kFirstImageRecord) * kRecordSize;
  if (n >= kFirstImageRecord && at + kRecordSize <= image.size())
    std::memcpy(r.bytes.data(), image.data() + at, kRecordSize);
  return r;
}

void PutImageRecord(std::string& image, int n, const Record& r) {
  const size_t at = static_cast<size_t>(n - kFirstImageRecord) * kRecordSize;
  if (n >= kFirstImageRecord && at + kRecordSize <= image.size())
    std::memcpy(image.data() + at, r.bytes.data(), kRecordSize);
}

// Where another ship shows to the caller: its sector, or 0 when it is
// hidden (free, dead, or cloaked and not found this call).
int VisibleSector(const Game& g, int r, const PlayerRecord& p) {
  if (p.IsFree() || p.IsDead()) return 0;
  const bool found = static_cast<size_t>(r) < g.Detected.size() && g.Detected[static_cast<size_t>(r)];
  if (p.Cloak < 0 && !found) return 0;
  return ClampedInt(p.Sector, Rounding::kHalfEven);
}

std::string Image(Game& g) { return g.data().ReadBytes(kFirstImageRecord, g.config().LastPlanetRecord()); }

bool InImage(const Game& g, int n) { return n >= kFirstImageRecord && n <= g.config().LastPlanetRecord(); }

// Record `n` as it stands in the file (a transaction's held writes not in it).
Record FileRecord(Game& g, int n) {
  Record r;
  const std::string bytes = g.data().ReadBytes(n, n);
  std::memcpy(r.bytes.data(), bytes.data(), std::min(bytes.size(), r.bytes.size()));
  return r;
}

// Whether another node's change of record `n` can be news to this caller:
// his own ship and every other (who comes and goes), and the sectors and
// planets that were his as he last saw them (he makes them his only by his
// own actions, which he always reads back). Ports never are.
bool MayConcernCaller(const Game& g, int n) {
  const ConfigRecord& config = g.config();
  if (n <= config.LastPlayerRecord()) return true;
  if (n <= config.LastSectorRecord()) {
    const SectorRecord was = DecodeSector(ImageRecord(g.Seen, n));
    return ActorCode(was.FighterOwner) == g.PlayerRec && was.Fighters > 0;
  }
  if (n <= config.LastPortRecord()) return false;
  const PlanetRecord was = DecodePlanet(ImageRecord(g.Seen, n));
  return !was.IsFree() && ActorCode(was.Owner) == g.PlayerRec;
}

// The records that differ between the image this node saw and the file:
// those the mark names (of another node's changes only those that may
// concern the caller), or every one when it names everything.
std::vector<RecordChange> ChangedRecords(Game& g, const Changes& changes, bool own) {
  std::vector<RecordChange> out;
  if (changes.everything) {
    const std::string now = Image(g);
    for (int n = kFirstImageRecord; n <= g.config().LastPlanetRecord(); ++n) {
      const Record before = ImageRecord(g.Seen, n), after = ImageRecord(now, n);
      if (before.bytes != after.bytes) out.push_back({n, before, after});
    }
    g.Seen = now;
    return out;
  }
  std::vector<int> wanted;
  for (int n : changes.items)
    if (InImage(g, n) && (own || MayConcernCaller(g, n))) wanted.push_back(n);
  if (wanted.empty()) return out;
  // Near records in one read, as the ships of several nodes' moves are.
  const bool one_read = wanted.back() - wanted.front() < kOneReadSpan;
  const std::string span = one_read ? g.data().ReadBytes(wanted.front(), wanted.back()) : std::string();
  for (int n : wanted) {
    Record after;
    if (one_read) {
      const size_t at = static_cast<size_t>(n - wanted.front()) * kRecordSize;
      if (at < span.size()) std::memcpy(after.bytes.data(), span.data() + at, std::min<size_t>(kRecordSize, span.size() - at));
    } else {
      after = FileRecord(g, n);
    }
    const Record before = ImageRecord(g.Seen, n);
    if (before.bytes == after.bytes) continue;
    out.push_back({n, before, after});
    PutImageRecord(g.Seen, n, after);
  }
  return out;
}

// The caller's ship was destroyed by another node: the game's own death path.
[[noreturn]] void DestroyedElsewhere(Game& g, const PlayerRecord& me) {
  Session& io = g.io;
  g.Leaving = true;
  io.NonStop = 1;
  const int killer = ClampedInt(me.KilledBy, Rounding::kHalfEven);
  // What the caller was deciding is void: the death path starts from the file.
  g.data().BeginDecision();
  PrintBlank(io);
  if (killer != g.PlayerRec && IsPlayerRecord(g.config(), killer)) {
    io.Bright = 1;
    SendLine(io, KillerName(g, killer) + " destroyed your ship!");
  }
  OwnShipDestroyed(g, killer);
}

// A sysop's program needs the game now: the call ends in order, with one
// line to say why (before the login, at once).
[[noreturn]] void EndForTheSysop(Game& g, const std::string& why, EndReason reason) {
  Session& io = g.io;
  g.Leaving = true;
  io.NonStop = 1;
  io.CommandStack.clear();
  io.Announcements.clear();
  PrintBlank(io);
  io.Bright = 1;
  SendLine(io, why);
  if (g.PlayerRec == 0) throw EndCall(reason);
  LeaveGame(g);
}

// The time left as the caller is told it: in seconds under two minutes,
// else in whole minutes, the nearest.
std::string TimeToPlayText(long long seconds) {
  if (seconds < 120) return NumberText(static_cast<double>(seconds)) + (seconds == 1 ? " second" : " seconds");
  const long long minutes = (seconds + 30) / 60;
  return NumberText(static_cast<double>(minutes)) + " minutes";
}

long long EpochSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Genesis on another node ends the call at once; the maintenance run
// waiting gives the caller until its time, told at once whatever he is
// answering.
void HearTheSysop(Game& g) {
  long long leave_by = 0;
  const GameClosing closing = g.call.Lock.Closing(&leave_by);
  if (closing == GameClosing::kNone) return;
  if (closing == GameClosing::kRecreation)
    EndForTheSysop(g, "The universe is being re-created...", EndReason::kUniverseEnding);
  const long long left = leave_by - EpochSeconds();
  if (left <= 0) EndForTheSysop(g, "The daily maintenance begins now.", EndReason::kMaintenance);
  if (g.MaintenanceTold) return;
  g.MaintenanceTold = true;
  g.io.Announcements.push_back("The daily maintenance is waiting to run.");
  g.io.Announcements.push_back("You have" + TimeToPlayText(left) + " left to play.");
}

void NoteWhatIsSeen(Game& g) {
  if (g.Leaving || g.PlayerRec == 0) return;
  const ChangeMark mark = g.call.Lock.Changes();
  if (g.Seen.empty()) {
    g.Watch.Start(mark);
    g.Seen = Image(g);
    return;
  }
  // Since the wait ended this node alone changed anything: its own writes.
  ChangedRecords(g, g.Watch.Take(mark), true);
}

void CatchUp(Game& g) {
  const ChangeMark mark = g.call.Lock.Changes();
  const Changes changes = g.Watch.Take(mark);
  // What the other nodes committed (or a node killed in the middle of an
  // action left) comes first, before anything is read.
  g.data().SettleJournalLeftBehind();
  if (g.Leaving) return;
  HearTheSysop(g);
  if (g.PlayerRec == 0) return;
  if (!g.Seen.empty() && changes.Any()) {
    const Record was = ImageRecord(g.Seen, g.PlayerRec);
    const std::vector<RecordChange> changed = ChangedRecords(g, changes, false);
    const Record now = ImageRecord(g.Seen, g.PlayerRec);
    const PlayerRecord me = DecodePlayer(now);
    if (me.IsDead() && !DecodePlayer(was).IsDead()) DestroyedElsewhere(g, me);
    for (std::string& line : NodeNotices(g, g.PlayerRec, was, now, changed)) g.Notices.push_back(std::move(line));
  }
  CatchUpWithCallers(g, changes);
  // A caller idling at the main prompt hears at once; the line he has begun stays.
  if (g.AtMainPrompt && !g.Notices.empty()) {
    Session& io = g.io;
    const std::string typed = io.LineBuffer;
    PrintBlank(io);
    ShowNodeNotices(g);
    io.Fore = 2;
    PrintBlank(io);
    PrintText(io, "Main Command (?=Help)? " + typed);
  }
}

}  // namespace

std::vector<std::string> NodeNotices(const Game& g, int me, const Record& me_before, const Record& me_now,
                                     const std::vector<RecordChange>& changes) {
  std::vector<std::string> lines;
  const ConfigRecord& config = g.config();
  const PlayerRecord mine_now = DecodePlayer(me_now);
  const PlayerRecord mine_was = DecodePlayer(me_before);
  const int here = mine_now.IsDead() ? 0 : ClampedInt(mine_now.Sector, Rounding::kHalfEven);
  const bool moved = ClampedInt(mine_was.Sector, Rounding::kHalfEven) != here;

  if (me_before.bytes != me_now.bytes && !mine_now.IsDead() &&
      (mine_now.Fighters < mine_was.Fighters || mine_now.Shields < mine_was.Shields)) {
    lines.push_back("Your ship has been hit! Fighters:" + NumberText(mine_now.Fighters) +
                    " Shields:" + NumberText(mine_now.Shields));
  }
  for (const RecordChange& c : changes) {
    const int r = c.record;
    if (r == me) continue;
    if (r >= kFirstImageRecord && r <= config.LastPlayerRecord()) {
      const PlayerRecord was = DecodePlayer(c.before);
      const PlayerRecord now = DecodePlayer(c.after);
      const int from = VisibleSector(g, r, was);
      const int to = VisibleSector(g, r, now);
      if (here == 0 || moved || from == to) continue;
      if (to == here) lines.push_back(ShownName(now.Alias) + " has arrived in this sector.");
      else if (from == here && now.IsDead()) lines.push_back(ShownName(was.Alias) + "'s ship has been destroyed!");
      else if (from == here) lines.push_back(ShownName(was.Alias) + " has left this sector.");
    } else if (r > config.LastPlayerRecord() && r <= config.LastSectorRecord()) {
      const int s = r - config.LastPlayerRecord();
      const SectorRecord was = DecodeSector(c.before);
      const SectorRecord now = DecodeSector(c.after);
      if (ActorCode(was.FighterOwner) != me || !(was.Fighters > 0)) continue;
      if (ActorCode(now.FighterOwner) != me || !(now.Fighters > 0))
        lines.push_back("Your fighters in sector" + NumberText(s) + " have been destroyed!");
      else if (now.Fighters < was.Fighters)
        lines.push_back("Your fighters in sector" + NumberText(s) + " were attacked:" + NumberText(now.Fighters) +
                        " left.");
    } else if (r > config.LastPortRecord() && r <= config.LastPlanetRecord()) {
      const PlanetRecord was = DecodePlanet(c.before);
      const PlanetRecord now = DecodePlanet(c.after);
      if (was.IsFree() || ActorCode(was.Owner) != me) continue;
      if (now.IsFree()) lines.push_back("Your planet " + was.Name + " has been destroyed!");
      else if (ActorCode(now.Owner) != me) lines.push_back("Your planet " + was.Name + " has been captured!");
      else if (now.Fighters < was.Fighters || now.GroundForces < was.GroundForces)
        lines.push_back("Your planet " + was.Name + " has been attacked!");
    }
  }
  return lines;
}

void NodeWatch::Begun() { CatchUp(g_); }

void NodeWatch::Ending() {
  NoteWhatIsSeen(g_);
  NotePagesImage(g_);
}

void NodeWatch::Released() { g_.data().MakeDurable(); }

void NodeWatch::Ended() { WriteDuePages(g_); }

void ShowNodeNotices(Game& g) {
  Session& io = g.io;
  std::vector<std::string> lines = std::move(g.Notices);
  g.Notices.clear();
  for (const std::string& line : lines) {
    io.Fore = 6;
    io.Bright = 1;
    SendLine(io, line);
  }
}

}  // namespace kt
