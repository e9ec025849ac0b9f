#pragma once
// The league's state in the game folder, under league/: state.txt (what this
// BBS last sent, and for each member the last packet applied and its
// standings) and outbox.txt (radio lines callers sent to traders on other
// BBSes, until a send carries them). Both are text with CR LF lines, each
// written whole: a new file beside the old, then renamed over it.

#include <string>
#include <vector>

#include "league/packet.h"

namespace kt {

constexpr const char* kLeagueFolder = "league";
constexpr const char* kLeagueStatePath = "league/state.txt";
constexpr const char* kLeagueOutboxPath = "league/outbox.txt";

struct MemberStanding {
  int Bbs = 0;
  std::string Name;
  long long Sequence = 0;   // of the last packet applied
  int Day = 0;              // its game day
  std::string Received;     // when it was applied: "mm-dd-yyyy hh:mm:ss"
  std::vector<LeagueTrader> Traders;
  std::vector<LeagueTeam> Teams;
  bool operator==(const MemberStanding&) const = default;
};

struct LeagueState {
  long long LastSent = 0;              // the sequence number of this BBS's last send
  std::vector<std::string> SentNews;   // the headlines that send carried
  std::vector<MemberStanding> Members; // in the order first heard from
  bool operator==(const LeagueState&) const = default;

  MemberStanding* Find(int bbs);
  const MemberStanding* Find(int bbs) const;
};

std::string EncodeLeagueState(const LeagueState& s);
// Lines that do not read are skipped (a damaged file loses only them).
LeagueState DecodeLeagueState(const std::string& text);
// league/state.txt of the current folder; empty when there is none.
LeagueState LoadLeagueState();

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
