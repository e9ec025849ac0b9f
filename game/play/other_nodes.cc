#include "game/play/other_nodes.h"

#include <cstring>

#include "door/end_call.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/call.h"
#include "game/combat/answers.h"
#include "game/combat/destruction.h"
#include "game/game.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

constexpr int kFirstImageRecord = 2;

// Record `n` out of an image that starts at record 2; a zero record past its end.
Record ImageRecord(const std::string& image, int n) {
  Record r;
  const size_t at = static_cast<size_t>(n - kFirstImageRecord) * kRecordSize;
  if (n >= kFirstImageRecord && at + kRecordSize <= image.size())
    std::memcpy(r.bytes.data(), image.data() + at, kRecordSize);
  return r;
}

bool RecordChanged(const std::string& before, const std::string& after, int n) {
  const size_t at = static_cast<size_t>(n - kFirstImageRecord) * kRecordSize;
  if (at + kRecordSize > before.size() || at + kRecordSize > after.size()) return before.size() != after.size();
  return std::memcmp(before.data() + at, after.data() + at, kRecordSize) != 0;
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

// Genesis on another node: the call ends in order before the universe goes.
[[noreturn]] void UniverseEnding(Game& g) {
  Session& io = g.io;
  g.Leaving = true;
  io.NonStop = 1;
  io.CommandStack.clear();
  PrintBlank(io);
  io.Bright = 1;
  SendLine(io, "The universe is being re-created...");
  LeaveGame(g);
}

void NoteWhatIsSeen(Game& g) {
  if (g.Leaving || g.PlayerRec == 0) return;
  if (g.data().WriteCount() == g.SeenWrites && !g.Seen.empty()) return;
  g.Seen = Image(g);
  g.SeenWrites = g.data().WriteCount();
}

void CatchUp(Game& g) {
  g.data().SettleJournalLeftBehind();
  if (g.Leaving || g.PlayerRec == 0) return;
  if (g.call.Lock.RecreationBegun()) UniverseEnding(g);
  std::string now = Image(g);
  if (!g.Seen.empty() && now != g.Seen) {
    const PlayerRecord me = DecodePlayer(ImageRecord(now, g.PlayerRec));
    const PlayerRecord was = DecodePlayer(ImageRecord(g.Seen, g.PlayerRec));
    if (me.IsDead() && !was.IsDead()) DestroyedElsewhere(g, me);
    for (std::string& line : NodeNotices(g, g.PlayerRec, g.Seen, now)) g.Notices.push_back(std::move(line));
  }
  g.Seen = std::move(now);
  g.SeenWrites = g.data().WriteCount();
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

std::vector<std::string> NodeNotices(const Game& g, int me, const std::string& before, const std::string& after) {
  std::vector<std::string> lines;
  const ConfigRecord& config = g.config();
  const PlayerRecord mine_now = DecodePlayer(ImageRecord(after, me));
  const PlayerRecord mine_was = DecodePlayer(ImageRecord(before, me));
  const int here = mine_now.IsDead() ? 0 : ClampedInt(mine_now.Sector, Rounding::kHalfEven);
  const bool moved = ClampedInt(mine_was.Sector, Rounding::kHalfEven) != here;

  if (RecordChanged(before, after, me) && !mine_now.IsDead() &&
      (mine_now.Fighters < mine_was.Fighters || mine_now.Shields < mine_was.Shields)) {
    lines.push_back("Your ship has been hit! Fighters:" + NumberText(mine_now.Fighters) +
                    " Shields:" + NumberText(mine_now.Shields));
  }
  for (int r = kFirstImageRecord; r <= config.LastPlayerRecord(); ++r) {
    if (r == me || !RecordChanged(before, after, r)) continue;
    const PlayerRecord was = DecodePlayer(ImageRecord(before, r));
    const PlayerRecord now = DecodePlayer(ImageRecord(after, r));
    const int from = VisibleSector(g, r, was);
    const int to = VisibleSector(g, r, now);
    if (here == 0 || moved || from == to) continue;
    if (to == here) lines.push_back(now.Alias + " has arrived in this sector.");
    else if (from == here && now.IsDead()) lines.push_back(was.Alias + "'s ship has been destroyed!");
    else if (from == here) lines.push_back(was.Alias + " has left this sector.");
  }
  for (int s = 1; s <= config.Sectors(); ++s) {
    const int n = config.SectorRecord(s);
    if (!RecordChanged(before, after, n)) continue;
    const SectorRecord was = DecodeSector(ImageRecord(before, n));
    const SectorRecord now = DecodeSector(ImageRecord(after, n));
    if (ActorCode(was.FighterOwner) != me || !(was.Fighters > 0)) continue;
    if (ActorCode(now.FighterOwner) != me || !(now.Fighters > 0))
      lines.push_back("Your fighters in sector" + NumberText(s) + " have been destroyed!");
    else if (now.Fighters < was.Fighters)
      lines.push_back("Your fighters in sector" + NumberText(s) + " were attacked:" + NumberText(now.Fighters) +
                      " left.");
  }
  for (int p = 1; p <= config.Planets(); ++p) {
    const int n = config.PlanetRecord(p);
    if (!RecordChanged(before, after, n)) continue;
    const PlanetRecord was = DecodePlanet(ImageRecord(before, n));
    const PlanetRecord now = DecodePlanet(ImageRecord(after, n));
    if (was.IsFree() || ActorCode(was.Owner) != me) continue;
    if (now.IsFree()) lines.push_back("Your planet " + was.Name + " has been destroyed!");
    else if (ActorCode(now.Owner) != me) lines.push_back("Your planet " + was.Name + " has been captured!");
    else if (now.Fighters < was.Fighters || now.GroundForces < was.GroundForces)
      lines.push_back("Your planet " + was.Name + " has been attacked!");
  }
  return lines;
}

void WatchOtherNodes(Game& g) {
  g.io.before_wait = [&g] { NoteWhatIsSeen(g); };
  g.io.on_resume = [&g] { CatchUp(g); };
}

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
