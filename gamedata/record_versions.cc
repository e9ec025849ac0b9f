/*
 * Keeps per-record counters as 8-byte little-endian integers in the node lock file, at fixed
 * positions counted from kVersionsAt. Of reads one counter. Raise reads the whole span from the
 * first listed record to the last, increments the listed ones in memory, and writes the span back
 * in one pass.
 */
#include "gamedata/record_versions.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "gamedata/system_error.h"

namespace kt {

namespace {

// Record 1's version sits at 65536 + 8 = 65544.
off_t VersionAt(int record) { return static_cast<off_t>(kVersionsAt + kVersionSize * record); }

// Reads `size` bytes at `at`; past the end of the file: zeros.
void ReadAt(int fd, uint8_t* into, size_t size, off_t at) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, into + done, size - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowErrno("cannot read a version in the node lock file");
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  // Bytes beyond the end of the file read as zero, so an unwritten version is 0.
  std::fill(into + done, into + size, uint8_t{0});
}

uint64_t GetVersion(const uint8_t* at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | at[i];
  return v;
}

void PutVersion(uint8_t* at, uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint64_t RecordVersions::Of(int record) const {
  if (fd_ < 0 || record < 1) return 0;
  uint8_t bytes[kVersionSize];
  ReadAt(fd_, bytes, sizeof bytes, VersionAt(record));
  return GetVersion(bytes);
}

std::vector<uint64_t> RecordVersions::Raise(const std::vector<int>& records) const {
  std::vector<uint64_t> raised;
  if (fd_ < 0 || records.empty()) return raised;
  // One read and one write over the span from the first record to the last.
  const int first = records.front(), last = records.back();
  // Records {3, 7} give a span of five versions: 40 bytes starting at 65560. The unlisted records
  // 4 to 6 are written back unchanged.
  std::vector<uint8_t> span(static_cast<size_t>(last - first + 1) * kVersionSize);
  ReadAt(fd_, span.data(), span.size(), VersionAt(first));
  for (int n : records) {
    uint8_t* at = span.data() + static_cast<size_t>(n - first) * kVersionSize;
    const uint64_t v = GetVersion(at) + 1;
    PutVersion(at, v);
    raised.push_back(v);
  }
  size_t done = 0;
  while (done < span.size()) {
    const ssize_t put = ::pwrite(fd_, span.data() + done, span.size() - done, VersionAt(first) + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    // A write that makes no progress throws instead of looping.
    if (put <= 0) ThrowErrno("cannot raise a version in the node lock file");
    done += static_cast<size_t>(put);
  }
  return raised;
}

}  // namespace kt
