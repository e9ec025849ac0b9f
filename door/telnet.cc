#include "door/telnet.h"

namespace kt {

namespace {

using namespace telnet;

// A subnegotiation longer than this is not one (a stray 255 on a line that
// is not telnet): the filter goes back to passing data.
constexpr size_t kMaxSubnegotiation = 512;

bool WeOffer(unsigned char option) { return option == kEcho || option == kSuppressGoAhead || option == kBinary; }
bool WeAccept(unsigned char option) { return option == kSuppressGoAhead || option == kBinary; }

std::string Command(unsigned char verb, unsigned char option) {
  return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

}  // namespace

std::string TelnetFilter::Opening() {
  if (opening_sent_) return "";
  opening_sent_ = true;
  std::string out;
  for (unsigned char option : {kEcho, kSuppressGoAhead}) {
    if (ours_[option] != Option::kOff) continue;
    ours_[option] = Option::kAsked;
    out += Command(kWill, option);
  }
  return out;
}

void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string& replies) {
  const bool about_us = verb == kDo || verb == kDont;
  Option& state = about_us ? ours_[option] : theirs_[option];
  const bool enable = verb == kDo || verb == kWill;
  const unsigned char yes = about_us ? kWill : kDo;
  const unsigned char no = about_us ? kWont : kDont;
  if (enable) {
    if (state == Option::kOn) return;
    if (state == Option::kAsked) {
      state = Option::kOn;  // the answer to our own request
      return;
    }
    if (about_us ? WeOffer(option) : WeAccept(option)) {
      state = Option::kOn;
      replies += Command(yes, option);
    } else if (!refused_[option]) {
      refused_[option] = true;
      replies += Command(no, option);
    }
    return;
  }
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
        if (c == kIac) {
          typed += ch;
          after_cr_ = false;
          state_ = State::kData;
          break;
        }
        if (c >= kSe) peer_speaks_telnet_ = true;
        if (c >= kWill) {
          verb_ = c;
          state_ = State::kOption;
        } else if (c == kSb) {
          sub_length_ = 0;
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
        else if (++sub_length_ > kMaxSubnegotiation) state_ = State::kData;
        break;
      case State::kSubCommand:
        state_ = c == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

std::string EscapeTelnetOutput(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out += ch;
    if (static_cast<unsigned char>(ch) == kIac) out += ch;
  }
  return out;
}

}  // namespace kt
