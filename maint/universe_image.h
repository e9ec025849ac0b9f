#pragma once
// The whole of ktdata.dat held in memory for one maintenance run: read with
// a single read, worked on record by record by every step (each step sees
// the earlier steps' changes), and written back once as a new file of the
// run's file set (gamedata/file_set.h), so a run cut short leaves the old
// universe or the new one, never a mix.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/file_set.h"
#include "gamedata/record.h"
#include "gamedata/record_source.h"

namespace kt {

class UniverseImage : public RecordSource {
 public:
  // File operations done on ktdata.dat: a run reads it once and writes it once.
  struct IoCounts {
    int FileReads = 0;
    int FileWrites = 0;
  };

  // Reads the whole file. Throws std::system_error when it cannot be read.
  void Load(const std::string& path);
  int RecordCount() const { return static_cast<int>(records_.size()); }

  Record ReadRecord(int n) const override;
  void WriteRecord(int n, const Record& r) override;

  double Number(int n, int offset) const;
  // A value too large to store (damage carried into a sum or a growth)
  // leaves the field as it was; the handler is told.
  void SetNumber(int n, int offset, double value);
  using UnstorableHandler = std::function<void(int record, int offset, double value)>;
  void OnUnstorable(UnstorableHandler handler) { on_unstorable_ = std::move(handler); }
  void ReportUnstorable(int n, int offset, double value) const {
    if (on_unstorable_) on_unstorable_(n, offset, value);
  }
  // The first `length` characters of the text field, the length taken from
  // the number field at `length_offset`.
  std::string Text(int n, int length_offset) const;

  // Records whose bytes differ from the file as read.
  int ChangedRecords() const;
  // Writes the image as the new `path` of the set (beside the old file,
  // with its permissions); the set's commit puts it in place. Throws
  // std::system_error.
  void Commit(FileSet& set, const std::string& path);
  // Replaces `path` by the image alone (a set of one file).
  void Commit(const std::string& path);
  const IoCounts& Io() const { return io_; }

 private:
  Record& Mutable(int n);

  std::vector<Record> records_;  // record n at index n - 1
  std::string original_;  // the file's bytes as last read or committed
  std::string tail_;  // bytes of a partial last record, kept as they were
  IoCounts io_;
  UnstorableHandler on_unstorable_;
};

}  // namespace kt
