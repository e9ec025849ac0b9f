#include "door/key_decoder.h"

#include <string>

namespace kt {

namespace {

// The function key of a "CSI number ~" sequence (VT and xterm forms).
int TildeKey(int number) {
  switch (number) {
    case 11: return kKeyF1;
    case 12: return kKeyF1 + 1;
    case 13: return kKeyF1 + 2;
    case 14: return kKeyF4;
    case 15: return kKeyF5;
    case 17: return kKeyF1 + 5;
    case 18: return kKeyF1 + 6;
    case 19: return kKeyF8;
    case 20: return kKeyF9;
    case 21: return kKeyF10;
    case 23: return kKeyF1 + 10;
    case 24: return kKeyF12;
    default: return kNoKey;
  }
}

// F1-F4 as the final letter P-S (SS3 and CSI forms).
int LetterKey(unsigned char c) { return c >= 'P' && c <= 'S' ? kKeyF1 + (c - 'P') : kNoKey; }

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) bytes_.push_back(static_cast<unsigned char>(c));
}

int KeyDecoder::Next(bool input_idle) {
  if (bytes_.empty()) return kNoKey;
  if (bytes_.front() != kEsc) {
    int c = bytes_.front();
    bytes_.pop_front();
    return c;
  }
  // An escape sequence: ESC, then '[' or 'O', then its body.
  enum class Result { kIncomplete, kDone, kBroken };
  size_t length = 0;
  int key = kNoKey;
  Result result = Result::kIncomplete;
  if (bytes_.size() >= 2) {
    unsigned char second = bytes_[1];
    if (second == 'O') {
      // SS3: ESC O P..S (xterm F1-F4), possibly with a modifier digit in between.
      for (size_t i = 2; i < bytes_.size(); ++i) {
        unsigned char c = bytes_[i];
        if (c >= '0' && c <= '9') continue;
        length = i + 1;
        key = LetterKey(c);
        result = Result::kDone;
        break;
      }
    } else if (second == '[') {
      if (bytes_.size() >= 3 && bytes_[2] == '[') {
        // Linux console: ESC [ [ A..E are F1-F5.
        if (bytes_.size() >= 4) {
          unsigned char c = bytes_[3];
          length = 4;
          key = (c >= 'A' && c <= 'E') ? kKeyF1 + (c - 'A') : kNoKey;
          result = Result::kDone;
        }
      } else {
        // CSI: parameter and intermediate bytes (0x20-0x3f: digits, ';',
        // '?', ...) up to a final byte.
        std::string first_param;
        bool in_first = true;
        for (size_t i = 2; i < bytes_.size(); ++i) {
          unsigned char c = bytes_[i];
          if (c >= '0' && c <= '9') {
            if (in_first) first_param += static_cast<char>(c);
            continue;
          }
          if (c >= 0x20 && c <= 0x3f) {
            in_first = false;
            continue;
          }
          if (c < 0x40 || c > 0x7e) {
            length = i;  // not a sequence after all: drop what came before
            result = Result::kBroken;
            break;
          }
          length = i + 1;
          result = Result::kDone;
          if (c == '~' && !first_param.empty() && first_param.size() < 4) key = TildeKey(std::stoi(first_param));
          else key = LetterKey(c);
          break;
        }
      }
    } else {
      // ESC followed by something else: a lone ESC, and the rest is typed.
      bytes_.pop_front();
      return kEsc;
    }
  }
  if (result == Result::kIncomplete) {
    if (!input_idle) return kNoKey;
    if (bytes_.size() == 1) {
      bytes_.pop_front();
      return kEsc;
    }
    bytes_.clear();  // an unfinished sequence: dropped
    return kNoKey;
  }
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(length));
  if (result == Result::kBroken) return kNoKey;
  return key;  // kNoKey for sequences of other keys (arrows, ...): dropped
}

}  // namespace kt
