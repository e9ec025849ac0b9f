#pragma once
// A league packet: what one BBS tells another after a day of play. Text,
// CR LF lines, version 2; the full layout is in LEAGUE.md. The last line is
// the author's Ed25519 signature of every byte before it, so a hub passes a
// packet on but cannot change it, and no member can write for another.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_config.h"
#include "league/signing_key.h"

namespace kt {

constexpr int kPacketVersion = 2;
constexpr const char* kPacketMagic = "KTLEAGUE 2";
constexpr size_t kMaxPacketBytes = 512 * 1024;
constexpr size_t kMaxPacketTraders = 2000;
constexpr size_t kMaxPacketTeams = 500;
constexpr size_t kMaxPacketNews = 40;
constexpr size_t kMaxPacketRadio = 500;
constexpr size_t kMaxAliasSize = 41;
constexpr size_t kMaxTeamNameSize = 36;
constexpr size_t kMaxNewsSize = 79;
constexpr size_t kMaxRadioTextSize = 74;

struct LeagueTrader {
  std::string Alias;
  long long Score = 0;
  int Ports = 0, Planets = 0, Team = 0;
  bool operator==(const LeagueTrader&) const = default;
};

struct LeagueTeam {
  int Number = 0;
  long long Score = 0;
  std::string Name;
  bool operator==(const LeagueTeam&) const = default;
};

// One line of a radio message from a trader of the sending BBS to a trader
// of the receiving one; consecutive lines of one sender to one addressee
// are one message.
struct LeagueRadio {
  std::string To, From, Text;
  bool operator==(const LeagueRadio&) const = default;
};

struct Packet {
  std::string League;
  int From = 0;          // the author's BBS number
  FtnAddress Address;    // the author's address
  int To = 0;            // the addressee's BBS number
  long long Sequence = 0;  // rises with every send of the author
  int Day = 0;           // the author's game day
  std::vector<LeagueTrader> Traders;
  std::vector<LeagueTeam> Teams;
  std::vector<std::string> News;
  std::vector<LeagueRadio> Radio;
  bool operator==(const Packet&) const = default;
};

// The packet's bytes, signed with `key` (the author's). Texts are filtered
// (control bytes dropped, cut to their sizes), numbers held in their ranges.
std::string EncodePacket(const Packet& p, const SigningKey& key);

// The public key of member `bbs`; nullopt for a BBS that is not a member.
using AuthorKey = std::function<std::optional<LeaguePublicKey>(int bbs)>;

// The packet in `bytes` when it is of this version, every line is as the
// layout says, its author is a member and the signature is his; else
// nullopt and the reason in `why`.
std::optional<Packet> ParsePacket(std::string_view bytes, const AuthorKey& key_of, std::string& why);
// The lines before the signature, read as strictly (no signature checked).
std::optional<Packet> ParsePacketBody(std::string_view body, std::string& why);

// A text of a packet as it may be stored and shown: control bytes and tabs
// dropped, cut to `size`.
std::string PacketText(std::string_view text, size_t size);

}  // namespace kt
