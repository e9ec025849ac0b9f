#pragma once
// The radio message file ktrmsg.dat: 86-byte records numbered from 1:
// counter, recipient, sender (MBF numbers), then 74 characters of text.

#include <array>
#include <cstdint>
#include <string>

namespace kt {

constexpr const char* kRadioFileName = "ktrmsg.dat";
constexpr int kRadioTextSize = 74;
constexpr int kRadioRecordSize = 3 * 4 + kRadioTextSize;
static_assert(kRadioRecordSize == 86);
constexpr int kRadioCounter = 0;
constexpr int kRadioRecipient = 4;
constexpr int kRadioSender = 8;
constexpr int kRadioText = 12;

struct RadioMessage {
  double Counter = 0;    // 0 deleted; 1 personal, unread; above 1 to all, minus 2 per showing
  double Recipient = 0;  // player record; 0 or below: everyone
  double Sender = 0;     // player record; -1 the Xannor; other values below 1 the Mercenaries
  std::string Text;      // 74 characters, blank-padded

  bool operator==(const RadioMessage&) const = default;
};

using RadioBytes = std::array<uint8_t, kRadioRecordSize>;
RadioBytes EncodeRadio(const RadioMessage& m);
RadioMessage DecodeRadio(const RadioBytes& b);

// Random access to the radio file. A partial last record (a damaged file)
// is not counted and is overwritten by the next append.
class RadioFile {
 public:
  RadioFile() = default;
  ~RadioFile();
  RadioFile(const RadioFile&) = delete;
  RadioFile& operator=(const RadioFile&) = delete;

  // Opens (creating when missing). Throws std::system_error.
  void Open(const std::string& path = kRadioFileName);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // A program that rewrites the radio file whole (its old messages first,
  // then new ones) puts a new file in its place: this opens that one, so
  // that a reader who keeps the file open sees what came after. False when
  // the file is still the one open.
  bool ReopenIfReplaced();
  int Count() const;
  RadioMessage Read(int n) const;  // beyond the end: an all-zero message
  void Write(int n, const RadioMessage& m);
  // Appends as record Count() + 1 and returns its number.
  int Append(const RadioMessage& m);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace kt
