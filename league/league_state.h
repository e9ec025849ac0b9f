#pragma once
// The league's state in the game folder, under league/: state.txt (what this
// BBS last sent; for each member the packets applied from it and the
// standings of the newest; what in the inbound cannot be set aside) and
// outbox.txt (radio lines callers sent to traders on other BBSes, until a
// send carries them). Both are text with CR LF lines, each written whole: a
// new file beside the old, then renamed over it.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "league/packet.h"

namespace kt {

constexpr const char* kLeagueFolder = "league";
constexpr const char* kLeagueStatePath = "league/state.txt";
constexpr const char* kLeagueOutboxPath = "league/outbox.txt";

// How far below a member's newest packet the state remembers which packets
// were applied; an older packet cannot be told from one applied before.
constexpr long long kRememberedSeconds = 30LL * 86400;

struct MemberStanding {
  int Bbs = 0;
  std::string Name;         // the member's name when its newest packet was applied
  long long Sequence = 0;   // of the newest packet applied: the standings are its
  int Day = 0;              // its game day
  std::string Received;     // when it was applied: "mm-dd-yyyy hh:mm:ss"
  // Every packet applied, ascending, from Floor on; a packet below Floor is
  // no longer remembered (kRememberedSeconds below the newest).
  std::vector<long long> Applied;
  long long Floor = 0;
  std::vector<LeagueTrader> Traders;
  std::vector<LeagueTeam> Teams;
  bool operator==(const MemberStanding&) const = default;
};

// An entry of the inbound that receive cannot set aside (no right to move
// it, another file system): it is logged once, and then passed over while
// it stays the same file.
struct UnmovableEntry {
  std::string Name;  // as the folder lists it, control bytes and all
  unsigned long long Inode = 0;
  long long Modified = 0;  // seconds since 1970
  bool operator==(const UnmovableEntry&) const = default;
};

struct LeagueState {
  long long LastSent = 0;              // the sequence number of this BBS's last send
  std::vector<std::string> SentNews;   // the headlines that send carried
  std::vector<MemberStanding> Members; // in the order first heard from
  std::vector<UnmovableEntry> Unmovable;
  bool operator==(const LeagueState&) const = default;

  MemberStanding* Find(int bbs);
  const MemberStanding* Find(int bbs) const;
};

// What member `m` (nullptr: none heard from yet) has had of packet `seq`.
enum class PacketHistory {
  kNew,            // not applied: it is applied now
  kAppliedBefore,  // applied before: it changes nothing
  kTooOld,         // below what the state remembers: it cannot be told apart
};
PacketHistory HistoryOf(const MemberStanding* m, long long seq);
// Notes packet `seq` as applied, and forgets those kRememberedSeconds below
// the newest (counted from `latest` at most, the highest sequence number
// the clock allows, so that one numbered wrongly far ahead forgets nothing).
void MarkApplied(MemberStanding& m, long long seq, long long latest);

// A state file that cannot be read whole: it is never read as empty (a
// packet applied before would be applied again), so the run stops.
class LeagueStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string EncodeLeagueState(const LeagueState& s);
// The state, when every line reads and (in version 2) the last is "end";
// else nullopt and why ("line 7: ...").
std::optional<LeagueState> DecodeLeagueState(const std::string& text, std::string& why);
// The bytes of league/state.txt of the current folder; nullopt when there is
// none. Throws std::system_error when it cannot be read.
std::optional<std::string> ReadLeagueStateBytes();
// The state of those bytes (empty for none). Throws LeagueStateError when
// they cannot be read whole.
LeagueState LeagueStateOf(const std::optional<std::string>& bytes);
// LeagueStateOf(ReadLeagueStateBytes()), a failed read thrown as LeagueStateError.
LeagueState LoadLeagueState();
// The same for what only shows the league (the game, the web pages):
// nullopt when it cannot be read whole.
std::optional<LeagueState> LeagueStateToShow();
// What KTSYSOP check reports of league/state.txt: that it cannot be read whole.
std::vector<std::string> LeagueStateFaults();

// A radio line waiting for a send, to a trader on BBS `Bbs`.
struct OutgoingRadio {
  int Bbs = 0;
  LeagueRadio Line;
  bool operator==(const OutgoingRadio&) const = default;
};
std::string EncodeOutbox(const std::vector<OutgoingRadio>& lines);
std::vector<OutgoingRadio> DecodeOutbox(const std::string& text);
std::vector<OutgoingRadio> LoadOutbox();

// Queues a message (its lines) for trader `to` on BBS `bbs`; the outbox is
// replaced whole. Throws std::system_error.
void QueueLeagueRadio(int bbs, const std::string& to, const std::string& from, const std::vector<std::string>& lines);

}  // namespace kt
