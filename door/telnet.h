#pragma once
// The telnet protocol of a caller's line: commands and subnegotiations are
// taken out of what the caller sends (IAC IAC is a 255 byte), CR NUL and
// CR LF become one carriage return, option requests are answered, and the
// door asks for character mode with its own echo (WILL ECHO, WILL
// SUPPRESS-GO-AHEAD). Each option is answered only when its state changes,
// so a client that a host has already negotiated with is left as it is.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kt {

namespace telnet {
constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kDo = 253;
constexpr unsigned char kWont = 252;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kBinary = 0;
constexpr unsigned char kEcho = 1;
constexpr unsigned char kSuppressGoAhead = 3;
constexpr unsigned char kTerminalType = 24;  // RFC 1091
constexpr unsigned char kTerminalTypeIs = 0;
constexpr unsigned char kTerminalTypeSend = 1;
}  // namespace telnet

class TelnetFilter {
 public:
  // Takes bytes from the line: what the caller typed is appended to `typed`,
  // the answers to the caller's requests to `replies`.
  void Receive(std::string_view bytes, std::string& typed, std::string& replies);
  // The door's own requests: echo and no go-aheads from this side. Empty
  // once sent.
  std::string Opening();
  // The caller has sent a telnet command: it is a telnet client.
  bool PeerSpeaksTelnet() const { return peer_speaks_telnet_; }
  // Asks the client for its terminal type (DO TERMINAL-TYPE; once it
  // agrees, SEND). Empty once asked.
  std::string AskTerminalType();
  // The client's answer: the terminal type it reported (lower case,
  // printable), "" when it refused to tell; nullopt while there is none.
  const std::optional<std::string>& TerminalType() const { return terminal_type_; }

 private:
  enum class State : uint8_t { kData, kCommand, kOption, kSub, kSubCommand };
  enum class Option : uint8_t { kOff, kAsked, kOn };
  void Negotiate(unsigned char verb, unsigned char option, std::string& replies);
  void Subnegotiation();

  State state_ = State::kData;
  unsigned char verb_ = 0;
  bool after_cr_ = false;
  bool opening_sent_ = false;
  bool peer_speaks_telnet_ = false;
  std::string sub_;  // the subnegotiation being read, without IAC SB
  std::optional<std::string> terminal_type_;
  std::array<Option, 256> ours_{};    // options of this side (WILL / WONT)
  std::array<Option, 256> theirs_{};  // options of the caller's side (DO / DONT)
  std::array<bool, 256> refused_{};   // a refusal was sent once already
};

// Output for a telnet client: every 255 byte doubled.
std::string EscapeTelnetOutput(std::string_view bytes);

}  // namespace kt
