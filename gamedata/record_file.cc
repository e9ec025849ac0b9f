/*
 * Stores numbered fixed-size records of the data file through one owned descriptor. Positioned
 * reads and writes mean no file offset is shared between calls. Reads loop over short and
 * interrupted transfers. Writes go through BeforeFileWrite, then WriteWhole inside
 * RetryDeviceOperation.
 */
#include "gamedata/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "gamedata/device_retry.h"
#include "gamedata/file_names.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

// Record 1 starts at byte 0 and record 3 at byte 274.
off_t RecordPosition(int n) { return static_cast<off_t>(n - 1) * kRecordSize; }

}  // namespace

void FlushFile(int fd, const std::string& what) {
  if (::fdatasync(fd) != 0 && errno != EINVAL) ThrowErrno("cannot flush " + what);
}

void RecordFile::Open(const GameFolder& folder, const std::string& name, bool create) {
  fd_ = ScopedFd(create ? folder.OpenOrCreate(name, O_RDWR) : folder.OpenExisting(name, O_RDWR));
  if (fd_.fd < 0) ThrowErrno("cannot open " + folder.PathOf(name));
}

int RecordFile::RecordCount() const { return static_cast<int>(ByteLength() / kRecordSize); }

long long RecordFile::ByteLength() const {
  if (fd_.fd < 0) return 0;
  struct stat st;
  if (::fstat(fd_.fd, &st) != 0) ThrowErrno("cannot size data file");
  return static_cast<long long>(st.st_size);
}

Record RecordFile::Read(int n) const {
  Record r;
  // A closed file, or a record number below 1, gives the zero record without reading.
  if (fd_.fd < 0 || n < 1) return r;
  return RetryDeviceOperation([&] {
    size_t done = 0;
    while (done < r.bytes.size()) {
      ssize_t got = ::pread(fd_.fd, r.bytes.data() + done, r.bytes.size() - done,
                            RecordPosition(n) + static_cast<off_t>(done));
      if (got < 0) {
        // An interrupted read is simply repeated at the same offset.
        if (errno == EINTR) continue;
        ThrowErrno("cannot read record " + std::to_string(n));
      }
      if (got == 0) break;  // end of file: the rest stays zero
      done += static_cast<size_t>(got);
    }
    return r;
  });
}

std::string RecordFile::ReadBytes(int first, int last) const {
  std::string bytes;
  if (fd_.fd < 0 || first < 1 || last < first) return bytes;
  bytes.resize(static_cast<size_t>(last - first + 1) * kRecordSize);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got =
        ::pread(fd_.fd, bytes.data() + done, bytes.size() - done, RecordPosition(first) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot read the data file");
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  // The result is shrunk to what was read. Records 2 to 5 of a three-record file ask for 548 bytes
  // and get 274.
  bytes.resize(done);
  return bytes;
}

void RecordFile::Write(int n, const Record& r) {
  // BeforeFileWrite runs once, outside the retry, however many attempts the write takes.
  BeforeFileWrite();
  RetryDeviceOperation(
      [&] { WriteWhole(fd_.fd, r.bytes.data(), r.bytes.size(), RecordPosition(n), "record " + std::to_string(n)); });
}

void RecordFile::Flush() { FlushFile(fd_.fd, "data file"); }

void RecordFile::Truncate() {
  // On a closed file this does nothing.
  if (fd_.fd >= 0 && ::ftruncate(fd_.fd, 0) != 0) ThrowErrno("cannot empty data file");
}

}  // namespace kt
