#include "gamedata/radio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "gamedata/file_names.h"
#include "gamedata/mbf.h"
#include "gamedata/write_hook.h"
#include "gamedata/system_error.h"

namespace kt {

RadioBytes EncodeRadio(const RadioMessage& m) {
  RadioBytes b{};
  EncodeMbf(m.Counter, b.data() + kRadioCounter);
  EncodeMbf(m.Recipient, b.data() + kRadioRecipient);
  EncodeMbf(m.Sender, b.data() + kRadioSender);
  for (int i = 0; i < kRadioTextSize; ++i)
    b[kRadioText + i] = i < static_cast<int>(m.Text.size()) ? static_cast<uint8_t>(m.Text[i]) : ' ';
  return b;
}

RadioMessage DecodeRadio(const RadioBytes& b) {
  RadioMessage m;
  m.Counter = DecodeMbf(b.data() + kRadioCounter);
  m.Recipient = DecodeMbf(b.data() + kRadioRecipient);
  m.Sender = DecodeMbf(b.data() + kRadioSender);
  m.Text.assign(reinterpret_cast<const char*>(b.data() + kRadioText), kRadioTextSize);
  return m;
}

RadioFile::~RadioFile() { Close(); }

void RadioFile::Open(const std::string& path) {
  Close();
  const std::string file = GameFilePath(path);
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) ThrowErrno("cannot open " + file);
}

void RadioFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int RadioFile::Count() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowErrno("cannot size radio file");
  return static_cast<int>(st.st_size / kRadioRecordSize);
}

RadioMessage RadioFile::Read(int n) const {
  RadioBytes b{};
  if (fd_ >= 0 && n >= 1 && n <= Count()) {
    ssize_t got = ::pread(fd_, b.data(), b.size(), static_cast<off_t>(n - 1) * kRadioRecordSize);
    if (got < 0) ThrowErrno("cannot read radio message");
  }
  return DecodeRadio(b);
}

void RadioFile::Write(int n, const RadioMessage& m) {
  if (fd_ < 0 || n < 1) throw std::system_error(EBADF, std::generic_category(), "radio file not open");
  RadioBytes b = EncodeRadio(m);
  BeforeFileWrite();
  ssize_t put = ::pwrite(fd_, b.data(), b.size(), static_cast<off_t>(n - 1) * kRadioRecordSize);
  if (put != static_cast<ssize_t>(b.size())) ThrowErrno("cannot write radio message");
}

int RadioFile::Append(const RadioMessage& m) {
  int n = Count() + 1;
  Write(n, m);
  return n;
}

}  // namespace kt
