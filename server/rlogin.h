#pragma once
// The rlogin handshake (RFC 1282) as the BBS door clients of today send it:
// a zero byte, then client-user, server-user and terminal/speed, each ended
// by a zero byte. client-user is the calling BBS's password, server-user
// "[TAG]Name": the BBS's tag and its caller's name there. The server answers
// one zero byte once it takes the call; a refusal is a line of text instead.

#include <optional>
#include <string>
#include <string_view>

namespace kt {

// The most bytes of each of the three fields.
constexpr size_t kMaxHandshakeField = 128;

struct RloginHandshake {
  std::string ClientUser;    // the calling BBS's password
  std::string ServerUser;    // "[TAG]Name"
  std::string TerminalSpeed;  // e.g. "ansi-bbs/38400"
};

// Takes the handshake a byte at a time, so that nothing the caller types
// after it is read with it.
class HandshakeReader {
 public:
  enum class Step { kMore, kDone, kBad };
  Step Take(char byte);
  const RloginHandshake& handshake() const { return handshake_; }
  // How many bytes complete the handshake at the front of `bytes`; 0 when
  // they do not (yet), -1 when they cannot start one.
  static int CompleteLength(std::string_view bytes);

 private:
  int field_ = -1;  // -1 before the leading zero byte, then 0..2
  bool bad_ = false;
  RloginHandshake handshake_;
};

// The guest named by server-user "[TAG]Name": the tag in upper case and the
// name as sent. nullopt for any other form.
struct GuestUser {
  std::string Tag;
  std::string Name;
};
std::optional<GuestUser> ParseServerUser(std::string_view server_user);

// The terminal type of terminal/speed in lower case ("ansi-bbs" of
// "ANSI-BBS/115200"); nullopt when none is given (anything with '=' in it,
// such as xtrn=CODE, is no terminal type).
std::optional<std::string> TerminalTypeOf(std::string_view terminal_speed);

// A guest's name the game can take as it is: not empty, at most 40
// characters, nothing the name filter would change, no blank at either end.
bool IsUsableGuestName(std::string_view name);

}  // namespace kt
