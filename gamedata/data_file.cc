#include "gamedata/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "gamedata/device_retry.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_folder.h"
#include "gamedata/record_source.h"
#include "gamedata/write_hook.h"
#include "gamedata/system_error.h"

namespace kt {

namespace {

off_t RecordPosition(int n) { return static_cast<off_t>(n - 1) * kRecordSize; }

void BeforeWrite() { BeforeFileWrite(); }

// The journal is open only while it is read or written: closed (and marked
// closed) on every way out.
struct JournalCloser {
  int& fd;
  ~JournalCloser() {
    ::close(fd);
    fd = -1;
  }
};

// The state of the action checks (DataFile::SetActionChecks).
struct ActionCheckState {
  bool on = false;
  int open_transactions = 0;  // data files inside a transaction
  int outside_write = 0;      // the action's first record written outside one; 0: none yet
};
ActionCheckState& ActionCheck() {
  static ActionCheckState state;
  return state;
}
[[noreturn]] void ActionFault(const std::string& what) {
  std::fprintf(stderr, "Action check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The journal: "KTJ1", the record count (4 bytes, least significant first),
// per record its number (4 bytes) and its 137 bytes, then a 64-bit FNV-1a
// checksum of everything before it.
constexpr char kJournalMagic[4] = {'K', 'T', 'J', '1'};
constexpr size_t kJournalHeader = 8;
constexpr size_t kJournalEntry = 4 + kRecordSize;
constexpr size_t kJournalChecksum = 8;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t GetU32(const uint8_t* in) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}
uint64_t Checksum(const uint8_t* data, size_t size) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return h;
}

std::vector<uint8_t> EncodeJournal(const std::map<int, Record>& records) {
  std::vector<uint8_t> out(kJournalMagic, kJournalMagic + 4);
  PutU32(out, static_cast<uint32_t>(records.size()));
  for (const auto& [n, r] : records) {
    PutU32(out, static_cast<uint32_t>(n));
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  const uint64_t sum = Checksum(out.data(), out.size());
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(sum >> (8 * i)));
  return out;
}

}  // namespace

std::map<int, Record> DecodeJournal(const std::vector<uint8_t>& in) {
  std::map<int, Record> records;
  if (in.size() < kJournalHeader + kJournalChecksum) return records;
  if (!std::equal(kJournalMagic, kJournalMagic + 4, in.begin())) return records;
  const uint64_t count = GetU32(in.data() + 4);
  if (in.size() != kJournalHeader + count * kJournalEntry + kJournalChecksum) return records;
  const size_t body = in.size() - kJournalChecksum;
  uint64_t sum = 0;
  for (int i = 7; i >= 0; --i) sum = (sum << 8) | in[body + static_cast<size_t>(i)];
  if (sum != Checksum(in.data(), body)) return records;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* entry = in.data() + kJournalHeader + k * kJournalEntry;
    const uint32_t n = GetU32(entry);
    if (n < 1 || n > 0x7FFFFFFF) return {};
    Record r;
    std::copy(entry + 4, entry + kJournalEntry, r.bytes.begin());
    records[static_cast<int>(n)] = r;
  }
  return records;
}

namespace {

void Flush(int fd, const std::string& what) {
  if (::fdatasync(fd) != 0 && errno != EINVAL) ThrowErrno("cannot flush " + what);
}

}  // namespace

std::string JournalPath(const std::string& data_path) {
  const std::string ext = ".dat";
  if (data_path.size() > ext.size() && data_path.compare(data_path.size() - ext.size(), ext.size(), ext) == 0)
    return data_path.substr(0, data_path.size() - ext.size()) + ".jnl";
  return data_path + ".jnl";
}

bool FlushEmptyJournal(const GameFolder& folder, const std::string& journal_name) {
  ScopedFd journal{folder.OpenExisting(journal_name, O_RDONLY)};
  if (journal.fd < 0) return false;
  struct stat st;
  return ::fstat(journal.fd, &st) == 0 && st.st_size == 0 && ::fdatasync(journal.fd) == 0;
}

void FlushJournalBeside(const GameFolder& folder, const std::string& data_name) {
  const std::string journal = folder.FindIgnoringCase(JournalPath(data_name));
  if (!folder.Stat(journal)) return;
  ScopedFd fd{folder.OpenExisting(journal, O_RDONLY)};
  if (fd.fd >= 0 && ::fdatasync(fd.fd) != 0 && errno != EINVAL) ThrowErrno("cannot flush " + folder.PathOf(journal));
}

void DataFile::SetBeforeWriteHook(std::function<void()> hook) { kt::SetBeforeWriteHook(std::move(hook)); }

void DataFile::SetActionChecks(bool on) {
  ActionCheck().on = on;
  ActionCheck().outside_write = 0;
}

bool DataFile::ActionChecks() { return ActionCheck().on; }

void DataFile::KeyWaitCheckpoint() {
  ActionCheckState& check = ActionCheck();
  if (check.on && check.open_transactions > 0)
    ActionFault("a transaction is still open while the door waits for a key");
  check.outside_write = 0;
}

DataFile::~DataFile() { Close(); }

DataFile::DataFile(DataFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      fd_(std::exchange(other.fd_, -1)),
      journal_name_(std::move(other.journal_name_)),
      journal_path_(std::move(other.journal_path_)),
      journal_fd_(std::exchange(other.journal_fd_, -1)),
      growable_(other.growable_),
      depth_(std::exchange(other.depth_, 0)),
      abandoned_(std::exchange(other.abandoned_, false)),
      pending_(std::move(other.pending_)),
      write_count_(other.write_count_),
      check_others_(other.check_others_),
      decided_(std::move(other.decided_)),
      derived_pending_(std::move(other.derived_pending_)),
      derived_change_(std::move(other.derived_change_)),
      change_mark_(other.change_mark_) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
  if (this != &other) {
    Close();
    folder_ = std::move(other.folder_);
    fd_ = std::exchange(other.fd_, -1);
    journal_name_ = std::move(other.journal_name_);
    journal_path_ = std::move(other.journal_path_);
    journal_fd_ = std::exchange(other.journal_fd_, -1);
    growable_ = other.growable_;
    depth_ = std::exchange(other.depth_, 0);
    abandoned_ = std::exchange(other.abandoned_, false);
    pending_ = std::move(other.pending_);
    write_count_ = other.write_count_;
    check_others_ = other.check_others_;
    decided_ = std::move(other.decided_);
    derived_pending_ = std::move(other.derived_pending_);
    derived_change_ = std::move(other.derived_change_);
    change_mark_ = other.change_mark_;
  }
  return *this;
}

void DataFile::Open(const std::string& path) { OpenWith(path, true); }

void DataFile::OpenExisting(const std::string& path) { OpenWith(path, false); }

void DataFile::OpenWith(const std::string& path, bool create) {
  Close();
  // A set of files a killed program committed is put in place first: it
  // may replace this very file.
  const FolderAndName where = SplitGamePath(path);
  SettleFileSet(where.folder);
  folder_.emplace(where.folder);
  const std::string name = folder_->FindIgnoringCase(where.name);
  fd_ = create ? folder_->OpenOrCreate(name, O_RDWR) : folder_->OpenExisting(name, O_RDWR);
  if (fd_ < 0) ThrowErrno("cannot open " + folder_->PathOf(name));
  journal_name_ = folder_->FindIgnoringCase(JournalPath(where.name));
  journal_path_ = folder_->PathOf(journal_name_);
  SettleJournal();
  growable_ = RecordCount() == 0;
}

void DataFile::Close() {
  pending_.clear();
  derived_pending_.clear();
  if (depth_ > 0) --ActionCheck().open_transactions;
  decided_.clear();
  depth_ = 0;
  abandoned_ = false;
  if (fd_ >= 0) {
    // An empty journal is of no further use; the game folder keeps only its own files.
    // It is flushed empty first: a removal that never reached the disk
    // must not bring back the last action's records over later ones.
    std::optional<struct stat> st = folder_->Stat(journal_name_);
    if (st && S_ISREG(st->st_mode) && st->st_size == 0 && FlushEmptyJournal(*folder_, journal_name_))
      ::unlinkat(folder_->fd(), journal_name_.c_str(), 0);
    ::close(fd_);
  }
  fd_ = -1;
}

void DataFile::SettleJournal() {
  // The journal is opened by name for each use, never kept open: another
  // node may remove an empty one between two actions.
  int journal = folder_->OpenExisting(journal_name_, O_RDWR);
  if (journal < 0) return;
  journal_fd_ = journal;
  JournalCloser closer{journal_fd_};
  struct stat st;
  if (::fstat(journal_fd_, &st) != 0) ThrowErrno("cannot size " + journal_path_);
  if (st.st_size == 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::pread(journal_fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  // A complete journal is an action whose records may be half written:
  // finish it. An incomplete one never reached the data file: drop it.
  const std::map<int, Record> records = DecodeJournal(bytes);
  const int count = RecordCount();
  for (const auto& [n, r] : records) {
    if (n > count) return EmptyJournal();  // not this file's journal
  }
  MarkChanging(records);
  for (const auto& [n, r] : records) WriteDirect(n, r);
  if (!records.empty()) Flush(fd_, "data file");
  EmptyJournal();
}

void DataFile::SettleJournalLeftBehind() {
  if (fd_ < 0 || depth_ > 0) return;
  std::optional<struct stat> st = folder_->Stat(journal_name_);
  if (!st || st->st_size == 0) return;
  SettleJournal();
}

void DataFile::EmptyJournal(bool durable) {
  if (journal_fd_ < 0) return;
  BeforeWrite();
  if (::ftruncate(journal_fd_, 0) != 0) ThrowErrno("cannot empty " + journal_path_);
  if (durable) Flush(journal_fd_, journal_path_);
}

int DataFile::RecordCount() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowErrno("cannot size data file");
  return static_cast<int>(st.st_size / kRecordSize);
}

long long DataFile::ByteLength() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowErrno("cannot size data file");
  return static_cast<long long>(st.st_size);
}

void DataFile::CheckForOtherWriters(bool on) {
  check_others_ = on;
  decided_.clear();
}

void DataFile::BeginDecision() { decided_.clear(); }

void DataFile::CheckNotChanged(int n) const {
  if (!check_others_) return;
  auto kept = decided_.find(n);
  if (kept == decided_.end()) return;  // written without reading: nothing was decided from it
  const Record now = ReadFromFile(n);
  if (now.bytes == kept->second.bytes) return;
  if (derived_change_ && derived_change_(n, kept->second, now)) return;
  throw StaleRecordError(n);
}

Record DataFile::ReadRecord(int n) const {
  Record r;
  if (fd_ < 0 || n < 1) return r;
  if (auto held = pending_.find(n); held != pending_.end()) return held->second;
  r = ReadFromFile(n);
  if (check_others_) decided_.try_emplace(n, r);
  return r;
}

Record DataFile::ReadRecordToMerge(int n) const {
  if (fd_ < 0 || n < 1) return Record{};
  if (auto held = pending_.find(n); held != pending_.end()) return held->second;
  return ReadFromFile(n);
}

Record DataFile::ReadFromFile(int n) const {
  Record r;
  return RetryDeviceOperation([&] {
    size_t done = 0;
    while (done < r.bytes.size()) {
      ssize_t got = ::pread(fd_, r.bytes.data() + done, r.bytes.size() - done,
                            RecordPosition(n) + static_cast<off_t>(done));
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("cannot read record " + std::to_string(n));
      }
      if (got == 0) break;  // end of file: the rest stays zero
      done += static_cast<size_t>(got);
    }
    return r;
  });
}

void DataFile::WriteRecord(int n, const Record& r) {
  if (fd_ < 0) throw std::system_error(EBADF, std::generic_category(), "data file not open");
  if (n < 1) throw std::system_error(EINVAL, std::generic_category(), "bad record number");
  if (!growable_ && n > RecordCount())
    throw std::out_of_range("record " + std::to_string(n) + " lies beyond the end of the data file");
  if (depth_ > 0) {
    // The first write of a record in a transaction is checked now, so an
    // action stops before it goes on to decide more from stale records.
    if (!pending_.count(n) || derived_pending_.count(n)) CheckNotChanged(n);
    derived_pending_.erase(n);
    pending_[n] = r;
    return;
  }
  ActionCheckState& check = ActionCheck();
  if (check.on) {
    if (check.outside_write != 0)
      ActionFault("record " + std::to_string(n) + " written outside a transaction after record " +
                  std::to_string(check.outside_write) + " in the same action");
    check.outside_write = n;
  }
  CheckNotChanged(n);
  if (growable_) {
    MarkChanging({{n, r}});
    WriteDirect(n, r);  // a file being built: put in place whole by its program, or begun again
  } else {
    WriteAll({{n, r}});
  }
  if (check_others_) decided_[n] = r;
}

void DataFile::KeepDerived(int n, const Record& written) {
  if (!check_others_) return;
  auto kept = decided_.find(n);
  if (kept == decided_.end()) return;
  // Still the kept record but for derived values: the derived write is the
  // same state brought up to date, and what later derived writes start from.
  const Record now = ReadFromFile(n);
  if (now.bytes == kept->second.bytes || (derived_change_ && derived_change_(n, kept->second, now)))
    kept->second = written;
}

void DataFile::WriteDerived(int n, const Record& r) {
  if (depth_ > 0 && !pending_.count(n)) derived_pending_.insert(n);
  if (depth_ > 0) {
    pending_[n] = r;
    return;
  }
  KeepDerived(n, r);
  const bool check = std::exchange(check_others_, false);
  try {
    WriteRecord(n, r);
  } catch (...) {
    check_others_ = check;
    throw;
  }
  check_others_ = check;
}

std::string DataFile::ReadBytes(int first, int last) const {
  std::string bytes;
  if (fd_ < 0 || first < 1 || last < first) return bytes;
  bytes.resize(static_cast<size_t>(last - first + 1) * kRecordSize);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, RecordPosition(first) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot read the data file");
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

void DataFile::WriteDirect(int n, const Record& r) {
  ++write_count_;
  BeforeWrite();
  RetryDeviceOperation(
      [&] { WriteWhole(fd_, r.bytes.data(), r.bytes.size(), RecordPosition(n), "record " + std::to_string(n)); });
}

void DataFile::MarkChanging(const std::map<int, Record>& records) {
  if (!change_mark_.Open() || records.empty()) return;
  std::vector<int> numbers;
  for (const auto& [n, r] : records) numbers.push_back(n);
  change_mark_.Bump(numbers);
}

void DataFile::WriteAll(const std::map<int, Record>& records) {
  if (records.empty()) return;
  MarkChanging(records);
  // Even one record goes through the journal: a full disk may store part
  // of a write and then fail, and the journal finishes or drops it whole.
  journal_fd_ = folder_->OpenOrCreate(journal_name_, O_RDWR);
  JournalCloser closer{journal_fd_};
  const std::vector<uint8_t> journal = EncodeJournal(records);
  BeforeWrite();
  RetryDeviceOperation([&] {
    try {
      WriteWhole(journal_fd_, journal.data(), journal.size(), 0, journal_path_);
    } catch (...) {
      // Part of a journal never counts, but an empty one is plainly nothing.
      if (::ftruncate(journal_fd_, 0) == 0) ::fdatasync(journal_fd_);
      throw;
    }
  });
  Flush(journal_fd_, journal_path_);
  for (const auto& [n, r] : records) WriteDirect(n, r);
  Flush(fd_, "data file");
  // The records are on disk: the journal is emptied, not flushed. Should the
  // machine stop before the empty journal reaches the disk, the journal
  // comes back whole and its records are written once more over the same
  // records (the next commit's journal, flushed, replaces it first; the
  // journal is flushed empty before it is removed or its data file replaced).
  // A file being built is also written outside the journal: flushed empty.
  EmptyJournal(growable_);
}

void DataFile::Truncate() {
  pending_.clear();
  derived_pending_.clear();
  if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) ThrowErrno("cannot empty data file");
  if (fd_ >= 0) growable_ = true;
  // A journal of the old file has no meaning for the new one.
  if (fd_ < 0) return;
  ScopedFd journal{folder_->OpenExisting(journal_name_, O_RDWR)};
  if (journal.fd >= 0 && ::ftruncate(journal.fd, 0) != 0) ThrowErrno("cannot empty " + journal_path_);
  if (journal.fd >= 0) Flush(journal.fd, journal_path_);
}

void DataFile::BeginTransaction() {
  if (depth_++ == 0) ++ActionCheck().open_transactions;
}

void DataFile::CommitTransaction() {
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  --ActionCheck().open_transactions;
  std::map<int, Record> records = std::move(pending_);
  pending_.clear();
  const std::set<int> derived = std::move(derived_pending_);
  derived_pending_.clear();
  const bool abandoned = std::exchange(abandoned_, false);
  if (abandoned) return;
  for (const auto& [n, r] : records)
    if (!derived.count(n)) CheckNotChanged(n);
  for (int n : derived) KeepDerived(n, records.at(n));
  WriteAll(records);
  if (check_others_)
    for (const auto& [n, r] : records)
      if (!derived.count(n)) decided_[n] = r;
}

void DataFile::AbandonTransaction() {
  if (depth_ == 0) return;
  abandoned_ = true;
  pending_.clear();
  derived_pending_.clear();
  if (--depth_ == 0) {
    abandoned_ = false;
    --ActionCheck().open_transactions;
  }
}

double DataFile::GetNumber(int n, int offset) const { return kt::GetNumber(ReadRecord(n), offset); }

void DataFile::SetNumber(int n, int offset, double value) {
  Record r = ReadRecord(n);
  kt::SetNumber(r, offset, value);
  WriteRecord(n, r);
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
