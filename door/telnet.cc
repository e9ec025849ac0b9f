/*
 * Strips telnet from the caller's byte stream. Receive runs a byte-at-a-time state machine over
 * data, commands, options and subnegotiations. Its state persists across calls, so a command split
 * between reads is still recognised. Option verbs go to Negotiate, which tracks this side's
 * options in ours_ and the peer's in theirs_ and answers only on a state change. A finished
 * subnegotiation goes to Subnegotiation, which records a reported terminal type. Opening and
 * AskTerminalType each produce the door's own requests once, and EscapeTelnetOutput doubles 255
 * bytes on the way out.
 */
#include "door/telnet.h"

namespace kt {

namespace {

using namespace telnet;

// A subnegotiation longer than this is not one (a stray 255 on a line that
// is not telnet): the filter goes back to passing data.
constexpr size_t kMaxSubnegotiation = 512;

// Options this side enables on a DO; any other DO is refused with WONT.
bool WeOffer(unsigned char option) { return option == kEcho || option == kSuppressGoAhead || option == kBinary; }
// Options the peer may enable on a WILL; terminal type is among them so it can then be asked for.
bool WeAccept(unsigned char option) {
  return option == kSuppressGoAhead || option == kBinary || option == kTerminalType;
}

// Longest terminal type kept.
constexpr size_t kMaxTerminalType = 40;

std::string Command(unsigned char verb, unsigned char option) {
  return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

}  // namespace

std::string TelnetFilter::Opening() {
  if (opening_sent_) return "";
  opening_sent_ = true;
  std::string out;
  for (unsigned char option : {kEcho, kSuppressGoAhead}) {
    // An option the client already turned on or asked about is not offered again.
    if (ours_[option] != Option::kOff) continue;
    ours_[option] = Option::kAsked;
    out += Command(kWill, option);
  }
  return out;
}

std::string TelnetFilter::AskTerminalType() {
  // Skipped once asked, or once any answer exists, even the empty one from a refusal.
  if (theirs_[kTerminalType] != Option::kOff || terminal_type_) return "";
  theirs_[kTerminalType] = Option::kAsked;
  return Command(kDo, kTerminalType);
}

void TelnetFilter::Subnegotiation() {
  // Only "TERMINAL-TYPE IS name" is used; any other subnegotiation is ignored.
  if (sub_.size() < 2 || static_cast<unsigned char>(sub_[0]) != kTerminalType ||
      static_cast<unsigned char>(sub_[1]) != kTerminalTypeIs)
    return;
  std::string name;
  for (size_t i = 2; i < sub_.size() && name.size() < kMaxTerminalType; ++i) {
    const char c = sub_[i];
    // Keeps non-space printable ASCII, lowercased, up to 40 characters: "VT100 " becomes "vt100".
    if (c > ' ' && c < 127) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  terminal_type_ = name;
}

void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string& replies) {
  const bool about_us = verb == kDo || verb == kDont;
  // DO and DONT concern this side's options, WILL and WONT the peer's.
  Option& state = about_us ? ours_[option] : theirs_[option];
  const bool enable = verb == kDo || verb == kWill;
  const unsigned char yes = about_us ? kWill : kDo;
  const unsigned char no = about_us ? kWont : kDont;
  // The client will tell its terminal type: ask for it.
  const std::string send_type = {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kTerminalType),
                                 static_cast<char>(kTerminalTypeSend), static_cast<char>(kIac), static_cast<char>(kSe)};
  const bool terminal_type = !about_us && option == kTerminalType;
  if (enable) {
    // An option already on gets no reply, which keeps the two sides from answering each other's
    // acknowledgements in a loop.
    if (state == Option::kOn) return;
    if (state == Option::kAsked) {
      state = Option::kOn;  // the answer to our own request
      if (terminal_type) replies += send_type;
      return;
    }
    if (about_us ? WeOffer(option) : WeAccept(option)) {
      state = Option::kOn;
      replies += Command(yes, option);
      if (terminal_type) replies += send_type;
    } else if (!refused_[option]) {
      refused_[option] = true;
      replies += Command(no, option);
    }
    return;
  }
  if (terminal_type && !terminal_type_) terminal_type_ = "";  // it will not tell
  // Only an option that was on is answered with WONT or DONT; one that was off or only asked goes
  // off silently.
  if (state == Option::kOn) replies += Command(no, option);
  state = Option::kOff;
}

void TelnetFilter::Receive(std::string_view bytes, std::string& typed, std::string& replies) {
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kData:
        if (c == kIac) {
          state_ = State::kCommand;
          break;
        }
        if (after_cr_ && (c == 0 || c == '\n')) {
          after_cr_ = false;  // CR NUL and CR LF are one Enter
          break;
        }
        after_cr_ = c == '\r';
        typed += ch;
        break;
      case State::kCommand:
        // IAC IAC is a data byte 255. after_cr_ is cleared so a following NUL or LF is kept as
        // typed.
        if (c == kIac) {
          typed += ch;
          after_cr_ = false;
          state_ = State::kData;
          break;
        }
        // Command bytes from SE (240) up mark a telnet peer; lower bytes after 255 do not count.
        if (c >= kSe) peer_speaks_telnet_ = true;
        // WILL, WONT, DO and DONT are 251 to 254 and each takes one option byte next.
        if (c >= kWill) {
          verb_ = c;
          state_ = State::kOption;
        } else if (c == kSb) {
          sub_.clear();
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // a command without an option (NOP, AYT, IP, ...), ignored
        }
        break;
      case State::kOption:
        Negotiate(verb_, c, replies);
        state_ = State::kData;
        break;
      case State::kSub:
        if (c == kIac) state_ = State::kSubCommand;
        else if (sub_.size() >= kMaxSubnegotiation) state_ = State::kData;
        else sub_ += ch;
        break;
      case State::kSubCommand:
        if (c == kSe) {
          // IAC SE ends the subnegotiation; it is handled only then.
          Subnegotiation();
          state_ = State::kData;
        } else {
          if (c == kIac && sub_.size() < kMaxSubnegotiation) sub_ += ch;  // IAC IAC: a 255 byte
          state_ = State::kSub;
        }
        break;
    }
  }
}

std::string EscapeTelnetOutput(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out += ch;
    // Doubling keeps a 255 in game output from being read by the client as the start of a command.
    if (static_cast<unsigned char>(ch) == kIac) out += ch;
  }
  return out;
}

}  // namespace kt
