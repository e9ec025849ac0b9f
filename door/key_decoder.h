#pragma once
// Turns the bytes of the local keyboard into keys: plain characters, the
// sysop's function keys as the usual terminal escape sequences (xterm, VT,
// the Linux console), and a lone ESC told apart from the start of a sequence.

#include <deque>
#include <string>

namespace kt {

// Key codes: 0-255 are the bytes themselves.
constexpr int kNoKey = -1;
constexpr int kKeyF1 = 0x101;
constexpr int kKeyF4 = kKeyF1 + 3;
constexpr int kKeyF5 = kKeyF1 + 4;
constexpr int kKeyF8 = kKeyF1 + 7;
constexpr int kKeyF9 = kKeyF1 + 8;
constexpr int kKeyF10 = kKeyF1 + 9;
constexpr int kKeyF12 = kKeyF1 + 11;
inline bool IsFunctionKey(int key) { return key >= kKeyF1 && key <= kKeyF12; }

constexpr int kEsc = 27;

class KeyDecoder {
 public:
  // Adds bytes read from the keyboard.
  void Feed(std::string_view bytes);
  // The next complete key, or kNoKey. A sequence still open waits for more
  // bytes unless `input_idle` (nothing followed within the escape time): then
  // a lone ESC is an ESC key and an unfinished sequence is dropped.
  int Next(bool input_idle);
  // Bytes are held that may still become a sequence.
  bool Holding() const { return !bytes_.empty() && bytes_.front() == kEsc; }
  bool Empty() const { return bytes_.empty(); }
  size_t Pending() const { return bytes_.size(); }

 private:
  std::deque<unsigned char> bytes_;
};

}  // namespace kt
