#pragma once
// Whole-record access to a universe, either straight on ktdata.dat or on a
// copy held in memory (the maintenance run). Readers that scan every record
// (the scoreboard, the star map) take this so both can use them.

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

// Records 1.. as their bytes were read at one moment (DataFile::ReadBytes
// under the action lock), for a reader that runs after the lock is let go.
class RecordImage : public RecordSource {
 public:
  explicit RecordImage(std::string bytes) : bytes_(std::move(bytes)) {}
  Record ReadRecord(int n) const override;
  // Throws std::logic_error.
  void WriteRecord(int n, const Record& r) override;

 private:
  std::string bytes_;
};

}  // namespace kt
