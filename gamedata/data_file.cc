#include "gamedata/data_file.h"

#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "gamedata/action_checks.h"
#include "gamedata/decision_log.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_lock.h"
#include "gamedata/record_source.h"

namespace kt {

void DataFile::Open(const std::string& path) { OpenWith(path, true); }

void DataFile::OpenExisting(const std::string& path) { OpenWith(path, false); }

void DataFile::OpenWith(const std::string& path, bool create) {
  Close();
  // A set of files a killed program committed is put in place first: it
  // may replace this very file.
  const FolderAndName where = SplitGamePath(path);
  SettleFileSet(where.folder);
  folder_.emplace(where.folder);
  file_.Open(*folder_, folder_->FindIgnoringCase(where.name), create);
  journal_.Locate(*folder_, where.name);
  // Beside callers a write goes through their commit log, whether or not
  // the log is there at this moment.
  beside_callers_ = CallersInGame(*folder_);
  SettleJournal();
  growable_ = RecordCount() == 0;
}

void DataFile::Close() {
  if (file_.IsOpen() && log_.IsOpen()) {
    MakeDurable();
    try {
      log_.SettleAndRemove(*folder_, file_);
    } catch (const std::system_error&) {
      // The data file refuses the log's entries (a failing disk): they are
      // durable in the log, which the next program to open the game settles.
    }
  }
  CloseFiles();
}

void DataFile::CloseFiles() {
  if (!file_.IsOpen()) return;
  if (log_.IsOpen()) {
    try {
      MakeDurable();
    } catch (const std::exception&) {
      // the entry stays in the log: the next node's flush makes it durable
    }
    log_.Close();
  }
  unapplied_.clear();
  beside_callers_ = false;
  pending_.clear();
  real_pending_.clear();
  depth_ = 0;
  abandoned_ = false;
  decision_.Begin();
  // The game folder keeps only its own files.
  journal_.RemoveIfEmpty(*folder_);
  file_.Close();
}

void DataFile::SetChangeMark(ChangeMark mark) {
  change_mark_ = mark;
  versions_ = mark.Versions();
  if (mark.Open() && file_.IsOpen() && !log_.IsOpen()) {
    log_.Open(*folder_, journal_.name(), mark.fd());
    log_.CatchUp(*folder_, file_, unapplied_);
  }
}

void DataFile::SettleJournal() {
  if (!journal_.NonEmpty(*folder_)) return;
  if (IsCommitLog(*folder_, journal_.name())) {
    if (beside_callers_) {
      // The callers' own: read as it stands, every commit in it over the
      // file's records (a caller's node then joins it: SetChangeMark).
      const std::optional<std::string> bytes = folder_->Read(journal_.name());
      if (bytes) unapplied_ = CommitLogRecords(std::vector<uint8_t>(bytes->begin(), bytes->end()));
      return;
    }
    // Left by callers gone or killed: settled, and removed.
    CommitLog log;
    log.Open(*folder_, journal_.name(), -1);
    log.SettleAndRemove(*folder_, file_);
    return;
  }
  // A complete journal is an action whose records may be half written:
  // finish it. An incomplete one never reached the data file: drop it.
  RecordBatch records = journal_.LeftBehind(*folder_);
  const int count = RecordCount();
  for (const auto& [n, r] : records) {
    if (n > count) {
      records.clear();  // not this file's journal
      break;
    }
  }
  if (!records.empty()) {
    std::vector<int> numbers;
    for (const auto& [n, r] : records) numbers.push_back(n);
    change_mark_.Bump(numbers);
  }
  journal_.Replay(*folder_, records, file_);
}

void DataFile::SettleJournalLeftBehind() {
  if (!file_.IsOpen() || depth_ > 0) return;
  if (log_.IsOpen()) {
    log_.CatchUp(*folder_, file_, unapplied_);
    return;
  }
  SettleJournal();
}

void DataFile::MakeDurable() {
  if (undurable_ == 0) return;
  log_.MakeDurable(undurable_);
  undurable_ = 0;
}

Record DataFile::ReadRecord(int n) const {
  if (!file_.IsOpen() || n < 1) return Record{};
  if (auto held = pending_.find(n); held != pending_.end()) return held->second;
  decision_.NoteRead(n, versions_);
  if (auto logged = unapplied_.find(n); logged != unapplied_.end()) return logged->second;
  return file_.Read(n);
}

Record DataFile::ReadRecordToMerge(int n) const {
  if (!file_.IsOpen() || n < 1) return Record{};
  if (auto held = pending_.find(n); held != pending_.end()) return held->second;
  if (auto logged = unapplied_.find(n); logged != unapplied_.end()) return logged->second;
  return file_.Read(n);
}

std::string DataFile::ReadBytes(int first, int last) const {
  std::string bytes = file_.ReadBytes(first, last);
  for (auto it = unapplied_.lower_bound(first); it != unapplied_.end() && it->first <= last; ++it) {
    const size_t at = static_cast<size_t>(it->first - first) * kRecordSize;
    if (at + kRecordSize <= bytes.size()) std::copy(it->second.bytes.begin(), it->second.bytes.end(), bytes.begin() + at);
  }
  return bytes;
}

void DataFile::WriteRecord(int n, const Record& r) {
  if (!file_.IsOpen()) throw std::system_error(EBADF, std::generic_category(), "data file not open");
  if (n < 1) throw std::system_error(EINVAL, std::generic_category(), "bad record number");
  if (!growable_ && n > RecordCount())
    throw std::out_of_range("record " + std::to_string(n) + " lies beyond the end of the data file");
  // Checked at the first real write, so an action stops before it goes on
  // to decide more from a stale record.
  if (depth_ == 0 || !real_pending_.count(n)) decision_.Check(n, versions_);
  if (depth_ > 0) {
    pending_[n] = r;
    real_pending_.insert(n);
    return;
  }
  NoteWriteOutsideTransaction(n);
  Commit({{n, r}}, {n}, true);
}

void DataFile::WriteDerived(int n, const Record& r) {
  if (!file_.IsOpen()) throw std::system_error(EBADF, std::generic_category(), "data file not open");
  if (n < 1) throw std::system_error(EINVAL, std::generic_category(), "bad record number");
  if (!growable_ && n > RecordCount())
    throw std::out_of_range("record " + std::to_string(n) + " lies beyond the end of the data file");
  if (depth_ > 0) {
    pending_[n] = r;
    return;
  }
  NoteWriteOutsideTransaction(n);
  Commit({{n, r}}, {}, true);
}

void DataFile::Commit(const RecordBatch& batch, const std::set<int>& real, bool single) {
  if (batch.empty()) return;
  if (!single)
    for (int n : real) decision_.Check(n, versions_);
  // The other nodes are told what changes, and which changes are real,
  // before anything is written: a kill in between costs at most a refusal.
  std::vector<int> numbers;
  for (const auto& [n, r] : batch) numbers.push_back(n);
  change_mark_.Bump(numbers);
  const std::vector<int> changed(real.begin(), real.end());
  const std::vector<uint64_t> versions = versions_.Raise(changed);
  LogRealWrites(changed, versions);
  if (beside_callers_ && !log_.IsOpen()) {
    // Written while callers are in, by a program that is not one of them:
    // through their log, under their action lock, durable and in the data
    // file before this returns.
    ActionLockHold hold(*folder_);
    CommitLog log;
    log.Open(*folder_, journal_.name(), hold.nodes_fd());
    RecordBatch pending;
    log.CatchUp(*folder_, file_, pending);
    log.MakeDurable(log.Append(batch));
    log.CatchUp(*folder_, file_, pending);
    unapplied_ = std::move(pending);
  } else if (log_.IsOpen()) {
    // Appended, to be made durable once the action lock is let go; the
    // other nodes read it from the log until it is in the data file.
    undurable_ = log_.Append(batch);
    for (const auto& [n, r] : batch) unapplied_[n] = r;
  } else if (growable_ && single) {
    // A file being built is put in place whole by its program, or begun again.
    for (const auto& [n, r] : batch) file_.Write(n, r);
  } else {
    // Even one record goes through the journal: a full disk may store part
    // of a write and then fail, and the journal finishes or drops it whole.
    // (A file being built flushes its journal empty: it is written outside
    // the journal too.)
    journal_.Commit(*folder_, batch, file_, growable_);
  }
  for (size_t i = 0; i < changed.size() && i < versions.size(); ++i) decision_.Committed(changed[i], versions[i]);
}

void DataFile::Truncate() {
  pending_.clear();
  real_pending_.clear();
  if (!file_.IsOpen()) return;
  file_.Truncate();
  growable_ = true;
  // A journal of the old file has no meaning for the new one.
  journal_.Drop(*folder_);
}

void DataFile::BeginTransaction() { ++depth_; }

void DataFile::CommitTransaction() {
  if (depth_ == 0 || --depth_ > 0) return;
  RecordBatch records = std::move(pending_);
  pending_.clear();
  std::set<int> real = std::move(real_pending_);
  real_pending_.clear();
  if (std::exchange(abandoned_, false)) return;
  Commit(records, real, false);
}

void DataFile::AbandonTransaction() {
  if (depth_ == 0) return;
  abandoned_ = true;
  pending_.clear();
  real_pending_.clear();
  if (--depth_ == 0) abandoned_ = false;
}

double DataFile::GetNumber(int n, int offset) const { return kt::GetNumber(ReadRecord(n), offset); }

void DataFile::SetNumber(int n, int offset, double value) {
  Record r = ReadRecord(n);
  kt::SetNumber(r, offset, value);
  WriteRecord(n, r);
}

RecordTransaction::RecordTransaction(DataFile& file) : file_(file) {
  file_.BeginTransaction();
  NoteTransactionBegun();
}

RecordTransaction::~RecordTransaction() {
  if (done_) return;
  NoteTransactionEnded();
  file_.AbandonTransaction();
}

void RecordTransaction::Commit() {
  done_ = true;
  NoteTransactionEnded();
  file_.CommitTransaction();
}

DataFile OpenDataFile() {
  DataFile f;
  f.Open();
  return f;
}

void ReadOnlyFileRecords::WriteRecord(int, const Record&) {
  throw std::logic_error("a read-only view of the data file was written");
}

Record RecordImage::ReadRecord(int n) const {
  Record r;
  if (n < 1) return r;
  const size_t at = static_cast<size_t>(n - 1) * kRecordSize;
  if (at + kRecordSize <= bytes_.size()) std::memcpy(r.bytes.data(), bytes_.data() + at, kRecordSize);
  return r;
}

void RecordImage::WriteRecord(int, const Record&) {
  throw std::logic_error("an image of the records was written");
}

}  // namespace kt
