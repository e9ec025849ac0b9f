/*
 * Reads the rlogin handshake through a small byte-at-a-time state machine, then checks the pieces
 * taken from it: the BBS tag and guest name in server-user, and the terminal type in
 * terminal/speed.
 */
#include "server/rlogin.h"

#include "gamedata/guest_name.h"
#include "gamedata/text.h"

namespace kt {

namespace {

constexpr size_t kMaxGuestName = 40;

std::string* Field(RloginHandshake& h, int field) {
  switch (field) {
    case 0: return &h.ClientUser;
    case 1: return &h.ServerUser;
    default: return &h.TerminalSpeed;
  }
}

}  // namespace

HandshakeReader::Step HandshakeReader::Take(char byte) {
  // Once bad or past the third field, every further byte gets the same final step and changes
  // nothing.
  if (bad_ || field_ > 2) return bad_ ? Step::kBad : Step::kDone;
  if (field_ < 0) {
    if (byte != '\0') {
      bad_ = true;
      return Step::kBad;
    }
    field_ = 0;
    return Step::kMore;
  }
  // A zero byte closes the current field; the one after terminal/speed makes field_ 3 and ends the
  // handshake.
  if (byte == '\0') return ++field_ > 2 ? Step::kDone : Step::kMore;
  std::string* text = Field(handshake_, field_);
  if (text->size() >= kMaxHandshakeField) {
    bad_ = true;
    return Step::kBad;
  }
  *text += byte;
  return Step::kMore;
}

// Feeds a fresh reader up to the first final step: "\0pw\0[A]B\0ansi/9600\0x" gives 19, leaving
// "x" for the call.
int HandshakeReader::CompleteLength(std::string_view bytes) {
  HandshakeReader reader;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const Step step = reader.Take(bytes[i]);
    if (step == Step::kDone) return static_cast<int>(i + 1);
    if (step == Step::kBad) return -1;
  }
  return 0;
}

std::optional<GuestUser> ParseServerUser(std::string_view server_user) {
  if (server_user.empty() || server_user[0] != '[') return std::nullopt;
  const size_t close = server_user.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view tag = server_user.substr(1, close - 1);
  if (!IsBbsTag(tag)) return std::nullopt;
  // The name is everything after the first ']' and may be empty; "[ab1]Joe" gives {"AB1", "Joe"}.
  return GuestUser{UpperCased(std::string(tag)), std::string(server_user.substr(close + 1))};
}

std::optional<std::string> TerminalTypeOf(std::string_view terminal_speed) {
  // The type is everything before the first '/', or the whole text when there is none.
  std::string type(terminal_speed.substr(0, terminal_speed.find('/')));
  if (type.empty() || type.find('=') != std::string::npos || WithoutControlBytes(type) != type) return std::nullopt;
  for (char& c : type)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return type;
}

bool IsUsableGuestName(std::string_view name) {
  if (name.empty() || name.size() > kMaxGuestName || name.front() == ' ' || name.back() == ' ') return false;
  return StorableName(name) == name;
}

}  // namespace kt
