#pragma once
// The league settings, ktleague.cfg in the game folder: text lines of
// `key = value`, `#` starting a comment, and one
// `member = NUMBER ADDRESS PUBLIC-KEY NAME` line per other BBS of the league.

#include <optional>
#include <string>
#include <vector>

#include "gamedata/file_names.h"
#include "league/league_key.h"

namespace kt {

// What every program says of a game folder without league settings, after
// the file's name.
constexpr const char* kNoLeagueSettings = "is missing: this game is in no league (LEAGUE.md tells how to join one)";

// A FidoNet-technology address zone:net/node[.point].
struct FtnAddress {
  int Zone = 0, Net = 0, Node = 0, Point = 0;
  std::string Text() const;
  bool operator==(const FtnAddress&) const = default;
};
// nullopt unless `text` is exactly zone:net/node or zone:net/node.point
// (zone 1-32767, net 0-32767, node 0-32767, point 0-32767).
std::optional<FtnAddress> ParseFtnAddress(const std::string& text);

struct LeagueMember {
  int Bbs = 0;
  FtnAddress Address;
  LeaguePublicKey Key;  // checks the member's packets
  std::string Name;
};

struct LeagueConfig {
  std::string League;   // the league's name, the same on every member
  int Bbs = 0;          // this BBS's number, 1-255
  std::string Name;     // this BBS's name
  FtnAddress Address;   // this BBS's address
  std::string Outbound; // the mailer's outbound folder (of this BBS's zone)
  std::string Inbound;  // the mailer's inbound folder
  bool Crash = false;   // `flavour = crash`: .clo in place of .flo
  int Hub = 0;          // a member that forwards every packet, 0 for none
  std::vector<LeagueMember> Members;  // the other BBSes, in file order

  const LeagueMember* Member(int bbs) const;
  // The public key of member `bbs`; nullopt for a BBS that is not a member.
  std::optional<LeaguePublicKey> KeyOf(int bbs) const;
  // This BBS's name, or a member's; "BBS N" for a number the league lacks.
  std::string BbsName(int bbs) const;
};

// Reads the settings; every fault is one line in `faults` ("line 4: ...").
// nullopt when any fault was found.
std::optional<LeagueConfig> ParseLeagueConfig(const std::string& text, std::vector<std::string>& faults);
// ktleague.cfg of the current folder (found without regard to case); nullopt
// when there is none, or (with `faults`) when it cannot be used.
bool LeagueConfigExists();
std::optional<LeagueConfig> LoadLeagueConfig(std::vector<std::string>& faults);
// What KTSYSOP check reports of ktleague.cfg: every fault LoadLeagueConfig finds.
std::vector<std::string> LeagueConfigFaults();

}  // namespace kt
