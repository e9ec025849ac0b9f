#pragma once
// Whole-record access to a universe, either straight on ktdata.dat or on a
// copy held in memory (the maintenance run). Readers that scan every record
// (the scoreboard, the star map) take this so both can use them.

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "gamedata/data_file.h"
#include "gamedata/record.h"

namespace kt {

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Record n; beyond the end a zero record.
  virtual Record ReadRecord(int n) const = 0;
  virtual void WriteRecord(int n, const Record& r) = 0;
};

// The data file itself: every read and write goes to the file at once.
class FileRecords : public RecordSource {
 public:
  explicit FileRecords(DataFile& file) : file_(file) {}
  Record ReadRecord(int n) const override { return file_.ReadRecord(n); }
  void WriteRecord(int n, const Record& r) override { file_.WriteRecord(n, r); }

 private:
  DataFile& file_;
};

// The data file for a reader that never writes (the consistency check).
class ReadOnlyFileRecords : public RecordSource {
 public:
  explicit ReadOnlyFileRecords(const DataFile& file) : file_(file) {}
  Record ReadRecord(int n) const override { return file_.ReadRecord(n); }
  // Throws std::logic_error.
  void WriteRecord(int n, const Record& r) override;

 private:
  const DataFile& file_;
};

// A copy of the records taken at one moment (the bytes of the file from
// record 1 on), for a reader that works after the action lock is let go.
class SnapshotRecords : public RecordSource {
 public:
  explicit SnapshotRecords(std::string bytes) : bytes_(std::move(bytes)) {}
  Record ReadRecord(int n) const override {
    Record r;
    const size_t at = static_cast<size_t>(n - 1) * kRecordSize;
    if (n >= 1 && at + kRecordSize <= bytes_.size()) std::memcpy(r.bytes.data(), bytes_.data() + at, kRecordSize);
    return r;
  }
  // Throws std::logic_error.
  void WriteRecord(int, const Record&) override { throw std::logic_error("a snapshot of the records was written"); }

 private:
  std::string bytes_;
};

}  // namespace kt
