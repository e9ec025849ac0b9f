#pragma once
// ktdata.dat as records: 137-byte records numbered from 1, one pread or
// pwrite per record, nothing cached. Reads past the end give a zero record;
// a partial last record (a damaged file) is not counted, reads as its bytes
// padded with zeros and is replaced when written. A write here goes straight
// to the file: the journal (gamedata/journal.h) makes an action's writes
// whole, this file only stores them.

#include <string>

#include "gamedata/game_folder.h"
#include "gamedata/record.h"
#include "gamedata/system_error.h"

namespace kt {

class RecordFile {
 public:
  // Opens `name` in `folder` for reading and writing; a missing file is
  // created when `create`, else an error (ENOENT). Throws std::system_error.
  void Open(const GameFolder& folder, const std::string& name, bool create);
  void Close() { fd_.Reset(); }
  bool IsOpen() const { return fd_.fd >= 0; }

  // Whole records in the file, and its length in bytes (0 when not open).
  int RecordCount() const;
  long long ByteLength() const;
  Record Read(int n) const;
  // The bytes of records `first` to `last` (one read), shorter at the end of the file.
  std::string ReadBytes(int first, int last) const;
  // Stores record n in place; a device error is retried as the active trap
  // decides (gamedata/device_retry.h). Throws std::system_error.
  void Write(int n, const Record& r);
  // Makes the writes so far durable.
  void Flush();
  // Empties the file.
  void Truncate();

 private:
  ScopedFd fd_;
};

// Flushes `fd` to disk (fdatasync); a descriptor that cannot be flushed
// (EINVAL: no disk behind it) counts as flushed. Throws std::system_error.
void FlushFile(int fd, const std::string& what);

}  // namespace kt
