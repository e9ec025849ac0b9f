#pragma once
// A league packet: what one BBS tells another after a day of play. Text,
// CR LF lines, version 1; the full layout is in LEAGUE.md. The last line is
// an HMAC-SHA256, keyed with the league's secret, of every byte before it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_config.h"

namespace kt {

constexpr const char* kPacketMagic = "KTLEAGUE 1";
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
  std::string Name;      // the author's BBS name
  int To = 0;            // the addressee's BBS number
  long long Sequence = 0;  // rises with every send of the author
  int Day = 0;           // the author's game day
  std::vector<LeagueTrader> Traders;
  std::vector<LeagueTeam> Teams;
  std::vector<std::string> News;
  std::vector<LeagueRadio> Radio;
  bool operator==(const Packet&) const = default;
};

// The packet's bytes, signed with `secret`. Texts are filtered (control
// bytes dropped, cut to their sizes), numbers held in their ranges.
std::string EncodePacket(const Packet& p, const std::string& secret);

// The packet in `bytes` when its signature is that of `secret` and every line
// is as the layout says; else nullopt and the reason in `why`.
std::optional<Packet> ParsePacket(std::string_view bytes, const std::string& secret, std::string& why);
// The lines before the signature, read as strictly (no signature checked).
std::optional<Packet> ParsePacketBody(std::string_view body, std::string& why);

// A text of a packet as it may be stored and shown: control bytes and tabs
// dropped, cut to `size`.
std::string PacketText(std::string_view text, size_t size);

}  // namespace kt
