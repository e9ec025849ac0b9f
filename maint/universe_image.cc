/*
 * Holds ktdata.dat in memory as numbered fixed-size records, plus any partial record at the end,
 * plus the bytes as loaded. Record n sits at index n-1. Reads outside the file give empty values,
 * and writes past the end grow the image. ChangedRecords compares with the loaded bytes, and
 * Commit writes the image into a FileSet and makes it the new starting point. io_ counts each load
 * and each commit.
 */
#include "maint/universe_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "gamedata/game_folder.h"
#include "gamedata/mbf.h"
#include "gamedata/system_error.h"

namespace kt {

void UniverseImage::Load(const std::string& path) {
  ++io_.FileReads;
  std::optional<std::string> read = ReadFileAt(path);
  if (!read) {
    // ENOENT is set so that ThrowErrno names the missing file.
    errno = ENOENT;
    ThrowErrno("cannot open " + path);
  }
  std::string& bytes = *read;
  const size_t done = bytes.size();
  const size_t whole = done / kRecordSize;
  records_.assign(whole, Record{});
  for (size_t i = 0; i < whole; ++i) std::memcpy(records_[i].bytes.data(), bytes.data() + i * kRecordSize, kRecordSize);
  // The bytes after the last whole record are kept so that Commit can write them back.
  tail_ = bytes.substr(whole * kRecordSize);
  original_ = std::move(bytes);
}

Record UniverseImage::ReadRecord(int n) const {
  if (n < 1 || n > RecordCount()) return Record{};
  return records_[static_cast<size_t>(n) - 1];
}

Record& UniverseImage::Mutable(int n) {
  // Record 0 or a negative number is never a record: it throws.
  if (n < 1) throw std::out_of_range("record number " + std::to_string(n));
  // Beyond the end the universe grows, as the record store does.
  if (n > RecordCount()) records_.resize(static_cast<size_t>(n));
  return records_[static_cast<size_t>(n) - 1];
}

void UniverseImage::WriteRecord(int n, const Record& r) { Mutable(n) = r; }

double UniverseImage::Number(int n, int offset) const {
  if (n < 1 || n > RecordCount()) return 0;
  return kt::GetNumber(records_[static_cast<size_t>(n) - 1], offset);
}

void UniverseImage::SetNumber(int n, int offset, double value) {
  try {
    kt::SetNumber(Mutable(n), offset, value);
  } catch (const MbfRangeError&) {
    ReportUnstorable(n, offset, value);
  }
}

std::string UniverseImage::Text(int n, int length_offset) const {
  if (n < 1 || n > RecordCount()) return "";
  const Record& r = records_[static_cast<size_t>(n) - 1];
  // The text's length is read from the number at length_offset.
  return GetText(r, kt::GetNumber(r, length_offset));
}

int UniverseImage::ChangedRecords() const {
  const size_t had = original_.size() / kRecordSize;
  int changed = 0;
  for (size_t i = 0; i < records_.size(); ++i)
    if (i >= had || std::memcmp(records_[i].bytes.data(), original_.data() + i * kRecordSize, kRecordSize) != 0) ++changed;
  return changed;
}

void UniverseImage::Commit(FileSet& set, const std::string& path) {
  static_assert(sizeof(Record) == kRecordSize, "the records lie in memory as in the file");
  const std::string_view records(reinterpret_cast<const char*>(records_.data()), records_.size() * kRecordSize);
  // A partial last record is kept only when no record was added after it.
  const bool keep_tail = !tail_.empty() && records_.size() == original_.size() / kRecordSize;
  ++io_.FileWrites;
  if (keep_tail) {
    std::string bytes;
    bytes.reserve(records.size() + tail_.size());
    bytes.append(records).append(tail_);
    set.Write(path, bytes);
  } else {
    set.Write(path, records);  // straight from the records: no copy of the file
  }
  // After this, ChangedRecords counts from the committed image: 0 until the next write.
  original_.assign(records);
  if (keep_tail) original_ += tail_;
}

// Commits a set holding only ktdata.dat.
void UniverseImage::Commit(const std::string& path) {
  FileSet set;
  Commit(set, path);
  set.Commit();
}

}  // namespace kt
