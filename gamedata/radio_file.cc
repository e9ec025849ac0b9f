/*
 * Converts radio messages to and from their fixed 86-byte records and gives numbered random access
 * to the radio file through one descriptor. Read and Count work from the file's current size.
 * Write either adds a record past the end or rewrites only those bytes of an existing record that
 * differ, and on failure undoes what it can. ReopenIfReplaced compares the open file's inode and
 * device with those found under its saved path, and reopens when they differ.
 */
#include "gamedata/radio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "gamedata/file_names.h"
#include "gamedata/game_folder.h"
#include "gamedata/mbf.h"
#include "gamedata/write_hook.h"
#include "gamedata/system_error.h"

namespace kt {

RadioBytes EncodeRadio(const RadioMessage& m) {
  RadioBytes b{};
  EncodeMbf(m.Counter, b.data() + kRadioCounter);
  EncodeMbf(m.Recipient, b.data() + kRadioRecipient);
  EncodeMbf(m.Sender, b.data() + kRadioSender);
  // Text longer than 74 characters is cut; shorter text is padded with blanks.
  for (int i = 0; i < kRadioTextSize; ++i)
    b[kRadioText + i] = i < static_cast<int>(m.Text.size()) ? static_cast<uint8_t>(m.Text[i]) : ' ';
  return b;
}

RadioMessage DecodeRadio(const RadioBytes& b) {
  RadioMessage m;
  m.Counter = DecodeMbf(b.data() + kRadioCounter);
  m.Recipient = DecodeMbf(b.data() + kRadioRecipient);
  m.Sender = DecodeMbf(b.data() + kRadioSender);
  // All 74 bytes are kept, padding included.
  m.Text.assign(reinterpret_cast<const char*>(b.data() + kRadioText), kRadioTextSize);
  return m;
}

RadioFile::~RadioFile() { Close(); }

void RadioFile::Open(const std::string& path) {
  // Any current descriptor is closed first, so opening again never leaks one.
  Close();
  const FolderAndName where = SplitGamePath(path);
  const GameFolder folder(where.folder);
  fd_ = folder.OpenOrCreate(folder.FindIgnoringCase(where.name), O_RDWR);
  path_ = path;
}

bool RadioFile::ReopenIfReplaced() {
  if (fd_ < 0) return false;
  const FolderAndName where = SplitGamePath(path_);
  const GameFolder folder(where.folder);
  const std::optional<struct stat> there = folder.Stat(folder.FindIgnoringCase(where.name));
  struct stat open {};
  // No change is reported when the file cannot be found or statted, or when it is still the same
  // inode on the same device.
  if (!there || ::fstat(fd_, &open) != 0 || (there->st_ino == open.st_ino && there->st_dev == open.st_dev)) return false;
  Open(path_);
  return true;
}

void RadioFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int RadioFile::Count() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowErrno("cannot size radio file");
  // Integer division drops a partial record: 200 bytes give 2 records, with 28 bytes left over.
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
  const RadioBytes b = EncodeRadio(m);
  const off_t at = static_cast<off_t>(n - 1) * kRadioRecordSize;
  const int count = Count();
  if (n > count) {
    // A new record: a write a full disk cuts short is taken back, so the
    // file never ends in part of a message (a partial one left by a kill is
    // not counted and is written over by the next).
    BeforeFileWrite();
    try {
      WriteWhole(fd_, b.data(), b.size(), at, "radio message");
    } catch (...) {
      // A failed truncate is ignored; the write's own error is what gets rethrown.
      if (::ftruncate(fd_, static_cast<off_t>(count) * kRadioRecordSize) != 0) errno = 0;
      throw;
    }
    return;
  }
  // A message changed in place (most often its counter): only the bytes that
  // change are written, and put back as they were when the write fails.
  RadioBytes old{};
  if (::pread(fd_, old.data(), old.size(), at) != static_cast<ssize_t>(old.size())) ThrowErrno("cannot read radio message");
  size_t first = 0;
  size_t end = b.size();
  while (first < end && b[first] == old[first]) ++first;
  while (end > first && b[end - 1] == old[end - 1]) --end;
  if (first == end) return;
  BeforeFileWrite();
  try {
    WriteWhole(fd_, b.data() + first, end - first, at + static_cast<off_t>(first), "radio message");
  } catch (...) {
    // The old bytes of that span are written back. An error here is ignored in favour of the
    // original one.
    if (::pwrite(fd_, old.data() + first, end - first, at + static_cast<off_t>(first)) < 0) errno = 0;
    throw;
  }
}

int RadioFile::Append(const RadioMessage& m) {
  int n = Count() + 1;
  Write(n, m);
  return n;
}

}  // namespace kt
