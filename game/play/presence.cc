#include "game/play/presence.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "door/action_scope.h"
#include "door/output.h"
#include "game/game.h"
#include "game/play/sector_display.h"
#include "game/teams/radio.h"
#include "game/teams/radio_check.h"
#include "gamedata/guest_name.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

// The other callers in the list.
std::vector<CallerOnline> Others(const Game& g) {
  std::vector<CallerOnline> others;
  for (CallerOnline& c : ReadCallersList(g.call.Lock))
    if (c.Slot != g.call.Lock.ListSlot()) others.push_back(std::move(c));
  return others;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The caller as the others see him in the list: a guest with his BBS's name.
std::string ListedName(const Game& g) {
  return g.io.Guest() ? GuestShownName(g.PlayerName, g.io.BbsName) : g.PlayerName;
}

// The BBS the web pages name: a guest's call keeps the one the last call of
// this BBS named (his BBS's name is his own, not the game's).
std::string SiteBbsName(const Session& io) { return io.Guest() ? "" : io.BbsName; }

bool Listed(const Game& g) { return g.PlayerRec != 0 && g.call.Lock.ListSlot() >= 0; }

// Tells the other nodes the list changed (the action lock is held).
void MarkListChanged(const GameLock& lock) {
  try {
    lock.Changes().Bump({kNodesChannel});
  } catch (const std::exception&) {
    // the others notice at their next look at the list
  }
}

constexpr double kExitFlushSeconds = 10;
// How often the pages are written again when the callers keep changing.
constexpr int kPagesRounds = 5;
constexpr double kSlotLookSeconds = 1;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Radio appended since the last look that is for this caller: to him, to
// his team (one message to each member) or to everyone, and not his own.
void NewRadio(Game& g) {
  CallersWatch& w = g.Callers;
  if (!g.Radio.IsOpen()) return;
  g.Radio.ReopenIfReplaced();  // the league's receive rewrites the file with its messages at the end
  const int count = g.Radio.Count();
  if (count < w.RadioSeen) w.RadioSeen = count;  // the file was cut down: start again from its end
  int last_sender = 0;
  bool last_broadcast = false;
  for (int n = w.RadioSeen + 1; n <= count; ++n) {
    const RadioMessage m = g.Radio.Read(n);
    const int to = ClampedInt(m.Recipient, Rounding::kHalfEven);
    const int from = ClampedInt(m.Sender, Rounding::kHalfEven);
    const bool broadcast = m.Counter > 1;
    if (from == g.PlayerRec || !(broadcast || (to == g.PlayerRec && m.Counter == 1))) continue;
    if (from != last_sender || broadcast != last_broadcast)
      g.Notices.push_back((broadcast ? "Incoming broadcast from " : "Incoming radio from ") + RadioSenderName(g, from) + ":");
    last_sender = from;
    last_broadcast = broadcast;
    std::string text = m.Text;
    text.erase(text.find_last_not_of(' ') + 1);
    g.Notices.push_back("  " + text);
  }
  w.RadioSeen = count;
}

bool SameCallers(const std::vector<CallerOnline>& a, const std::vector<CallerOnline>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const CallerOnline& x, const CallerOnline& y) { return x.SameCall(y); });
}

// Writes the web pages with the callers in the game now. Nodes write them
// with no lock held, so another node's pages, of a list read a moment
// earlier, may land after these: once written, the list is read again, and
// the pages written again while it changed meanwhile. The last pages written
// then name everyone in the game.
void WritePagesWithCallers(Session& io, const RecordSource& records, const ConfigRecord& config, const GameLock& lock) {
  try {
    std::vector<CallerOnline> playing = ReadCallersList(lock);
    for (int round = 0; round < kPagesRounds; ++round) {
      io.WritePages(records, config, io.clock, {io.WebDir, io.WebMap, io.WebCallAddress}, SiteBbsName(io), playing);
      std::vector<CallerOnline> now = ReadCallersList(lock);
      if (SameCallers(now, playing)) break;
      playing = std::move(now);
    }
  } catch (const std::exception& e) {
    LocalLine(io, std::string("The web pages were not written: ") + e.what());
  }
}

}  // namespace

std::vector<std::string> EnteredAndLeft(const std::vector<CallerOnline>& before, const std::vector<CallerOnline>& now) {
  auto among = [](const CallerOnline& c, const std::vector<CallerOnline>& list) {
    for (const CallerOnline& o : list)
      if (o.SameCall(c)) return true;
    return false;
  };
  std::vector<std::string> lines;
  for (const CallerOnline& c : before)
    if (!among(c, now)) lines.push_back(c.Alias + " has left the game.");
  for (const CallerOnline& c : now)
    if (!among(c, before)) lines.push_back(c.Alias + " has entered the game (node" + NumberText(c.Node) + ").");
  return lines;
}

void JoinCallersList(Game& g) {
  Session& io = g.io;
  CallerOnline me;
  me.Node = io.Node;
  me.Record = g.PlayerRec;
  me.Alias = ListedName(g);
  me.Since = io.clock.Today();
  me.SinceSeconds = static_cast<int>(io.clock.SecondsSinceMidnight());
  if (EnterCallersList(g.call.Lock, me)) MarkListChanged(g.call.Lock);
  g.Callers.Others = Others(g);
  try {
    g.Radio.Open();
    g.Callers.RadioSeen = g.Radio.Count();
  } catch (const std::exception&) {
    g.Radio.Close();  // no live radio this call; the radio file says why at its next use
  }
  g.Callers.PagesDue = true;
}

void WhoIsInTheGame(Game& g) {
  Session& io = g.io;
  std::vector<CallerOnline> list = ReadCallersList(g.call.Lock);
  if (g.call.Lock.ListSlot() < 0) {  // not listed (every slot taken): he is in the game all the same
    CallerOnline me;
    me.Node = io.Node;
    me.Alias = ListedName(g);
    me.Since = io.clock.Today();
    me.SinceSeconds = static_cast<int>(io.clock.SecondsSinceMidnight());
    list.push_back(me);
  }
  io.Fore = 3;
  PrintLineAfterBlank(io, "<Who is in the game>");
  PrintBlank(io);
  PrintLine(io, "Node  Minutes  Alias");
  for (const CallerOnline& c : list) {
    std::string line = RightAligned(std::to_string(c.Node), 4) + RightAligned(std::to_string(MinutesOn(c, io.clock)), 9) + "  " + c.Alias;
    if (c.Slot == g.call.Lock.ListSlot()) line += " (you)";
    PrintLine(io, line);
  }
}

void CatchUpWithCallers(Game& g, const Changes& changes) {
  if (g.Leaving || !Listed(g)) return;
  bool look = changes.everything || changes.Has(kNodesChannel);
  // A node killed without leaving is found by its free slot: one look per
  // other caller, not at every wake of a busy game but once a second.
  const double now = SteadySeconds();
  if (!look && now - g.Callers.SlotsLookedAt >= kSlotLookSeconds) {
    g.Callers.SlotsLookedAt = now;
    for (const CallerOnline& c : g.Callers.Others) look = look || !g.call.Lock.ListSlotTaken(c.Slot);
  }
  if (look) {
    std::vector<CallerOnline> now = Others(g);
    for (std::string& line : EnteredAndLeft(g.Callers.Others, now)) g.Notices.push_back(std::move(line));
    g.Callers.Others = std::move(now);
  }
  if (changes.everything || changes.Has(kRadioChannel)) NewRadio(g);
}

void TransmitRadio(Game& g, int to, int from, const std::string& text) {
  const bool caught_up = g.Radio.IsOpen() && g.Callers.RadioSeen == g.Radio.Count();
  SendRadio(to, from, text);
  if (caught_up) g.Callers.RadioSeen = g.Radio.Count();
  try {
    g.call.Lock.Changes().Bump({kRadioChannel});
  } catch (const std::exception&) {
    // the message is kept; it is read at the next radio check
  }
}

void NotePagesImage(Game& g) {
  Session& io = g.io;
  if (!g.Callers.PagesDue || !io.WritePages || io.WebDir.empty()) return;
  g.Callers.PagesImage = g.data().ReadBytes(1, g.config().LastPlanetRecord());
}

void WriteDuePages(Game& g) {
  Session& io = g.io;
  if (g.Callers.PagesImage.empty()) return;
  RecordImage records(std::move(g.Callers.PagesImage));
  g.Callers.PagesImage.clear();
  g.Callers.PagesDue = false;
  WritePagesWithCallers(io, records, g.config(), g.call.Lock);
}

bool FinishCall(Session& io, CallData& call) {
  // The data file closes as an action of its own (an empty journal is
  // removed), or in the action the call ended in.
  const bool closing = BeginLastAction(io, call.Lock, kExitFlushSeconds);
  std::string image;
  if (closing) {
    if (call.Lock.ListSlot() >= 0 && io.WritePages && !io.WebDir.empty()) {
      try {
        image = call.Data.ReadBytes(1, call.Config.LastPlanetRecord());
      } catch (const std::exception& e) {
        LocalLine(io, std::string("The web pages were not written: ") + e.what());
      }
    }
    call.Data.Close();
    if (call.Lock.ListSlot() >= 0) {
      LeaveCallersList(call.Lock);
      MarkListChanged(call.Lock);
    }
  }
  io.action.reset();
  io.locks = nullptr;
  // The last words go out with no lock held; a line that takes nothing is not waited for long.
  io.console.Send();
  if (io.line.IsOpen()) io.line.Flush(kExitFlushSeconds);
  if (!image.empty()) {
    RecordImage records(std::move(image));
    WritePagesWithCallers(io, records, call.Config, call.Lock);
  }
  call.Lock.Release();
  return closing;
}

}  // namespace kt
