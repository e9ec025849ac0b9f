/*
 * Encodes a batch of numbered records as a checksummed journal and reads one back only when it is
 * whole. Commit keeps the order journal flushed, records written, data file flushed, journal
 * emptied, so a crash at any point leaves either no journal or a complete one. LeftBehind and
 * Replay finish an interrupted commit, and Drop discards what is left. Locate must run first,
 * since every other method works on the name it sets.
 */
#include "gamedata/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "gamedata/device_retry.h"
#include "gamedata/system_error.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

constexpr char kJournalMagic[4] = {'K', 'T', 'J', '1'};
// The magic plus the 4-byte record count.
constexpr size_t kJournalHeader = 8;
// Each entry: its 4-byte record number, then the record's bytes.
constexpr size_t kJournalEntry = 4 + kRecordSize;
constexpr size_t kJournalChecksum = 8;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* in) {
  uint32_t v = 0;
  // Starts from the last byte, so in[0] ends up least significant, matching PutU32.
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

// Empties the open journal `fd`, flushed when `durable`.
void EmptyJournal(int fd, const std::string& path, bool durable) {
  BeforeFileWrite();
  if (::ftruncate(fd, 0) != 0) ThrowErrno("cannot empty " + path);
  if (durable) FlushFile(fd, path);
}

}  // namespace

uint64_t Fnv1a(const uint8_t* data, size_t size) {
  // The standard 64-bit FNV-1a offset basis and prime.
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return h;
}

std::vector<uint8_t> EncodeJournal(const RecordBatch& records) {
  std::vector<uint8_t> out(kJournalMagic, kJournalMagic + 4);
  PutU32(out, static_cast<uint32_t>(records.size()));
  for (const auto& [n, r] : records) {
    PutU32(out, static_cast<uint32_t>(n));
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  // The checksum covers the magic, the count and every entry, and is stored least significant byte
  // first.
  const uint64_t sum = Fnv1a(out.data(), out.size());
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(sum >> (8 * i)));
  return out;
}

RecordBatch DecodeJournal(const std::vector<uint8_t>& in) {
  RecordBatch records;
  if (in.size() < kJournalHeader + kJournalChecksum) return records;
  if (!std::equal(kJournalMagic, kJournalMagic + 4, in.begin())) return records;
  const uint64_t count = GetU32(in.data() + 4);
  // With 137-byte records, a count of 2 needs exactly 8 + 2 * 141 + 8 = 298 bytes. The count is
  // 64-bit here, so the product cannot wrap; a truncated or overlong file is refused.
  if (in.size() != kJournalHeader + count * kJournalEntry + kJournalChecksum) return records;
  const size_t body = in.size() - kJournalChecksum;
  uint64_t sum = 0;
  for (int i = 7; i >= 0; --i) sum = (sum << 8) | in[body + static_cast<size_t>(i)];
  if (sum != Fnv1a(in.data(), body)) return records;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* entry = in.data() + kJournalHeader + k * kJournalEntry;
    const uint32_t n = GetU32(entry);
    // A number outside 1..0x7FFFFFFF would not fit the int key, so the whole batch is discarded
    // even though the checksum matched.
    if (n < 1 || n > 0x7FFFFFFF) return {};
    Record r;
    std::copy(entry + 4, entry + kJournalEntry, r.bytes.begin());
    // A number repeated in the file keeps its last entry.
    records[static_cast<int>(n)] = r;
  }
  return records;
}

std::string JournalPath(const std::string& data_path) {
  const std::string ext = ".dat";
  // The suffix test is case-sensitive: "KTDATA.DAT" becomes "KTDATA.DAT.jnl". A name that is
  // exactly ".dat" also just gets ".jnl" appended.
  if (data_path.size() > ext.size() && data_path.compare(data_path.size() - ext.size(), ext.size(), ext) == 0)
    return data_path.substr(0, data_path.size() - ext.size()) + ".jnl";
  return data_path + ".jnl";
}

void Journal::Locate(const GameFolder& folder, const std::string& data_name) {
  name_ = folder.FindIgnoringCase(JournalPath(data_name));
}

void Journal::Commit(const GameFolder& folder, const RecordBatch& batch, RecordFile& file, bool flush_empty) const {
  // Nothing is opened or created for an empty batch.
  if (batch.empty()) return;
  const std::string path = folder.PathOf(name_);
  ScopedFd journal{folder.OpenOrCreate(name_, O_RDWR)};
  const std::vector<uint8_t> bytes = EncodeJournal(batch);
  BeforeFileWrite();
  RetryDeviceOperation([&] {
    try {
      // Written from offset 0, so it replaces the previous action's journal whatever its size was.
      WriteWhole(journal.fd, bytes.data(), bytes.size(), 0, path);
    } catch (...) {
      // Part of a journal never counts, but an empty one is plainly nothing.
      if (::ftruncate(journal.fd, 0) == 0) ::fdatasync(journal.fd);
      throw;
    }
  });
  // The journal must be on disk before any record reaches the data file: from here on, a crash
  // leaves a complete journal for Replay.
  FlushFile(journal.fd, path);
  for (const auto& [n, r] : batch) file.Write(n, r);
  file.Flush();
  // Emptied only after the data file is flushed; emptying earlier could lose records that never
  // reached the disk.
  EmptyJournal(journal.fd, path, flush_empty);
}

bool Journal::NonEmpty(const GameFolder& folder) const {
  std::optional<struct stat> st = folder.Stat(name_);
  return st && st->st_size > 0;
}

RecordBatch Journal::LeftBehind(const GameFolder& folder) const {
  ScopedFd journal{folder.OpenExisting(name_, O_RDONLY)};
  // No journal means nothing to replay.
  if (journal.fd < 0) return {};
  struct stat st;
  if (::fstat(journal.fd, &st) != 0) ThrowErrno("cannot size " + folder.PathOf(name_));
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::pread(journal.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // End of file or an error stops the loop; a short read then fails the size check in
    // DecodeJournal and yields an empty batch.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return DecodeJournal(bytes);
}

void Journal::Replay(const GameFolder& folder, const RecordBatch& batch, RecordFile& file) const {
  for (const auto& [n, r] : batch) file.Write(n, r);
  if (!batch.empty()) file.Flush();
  // Runs even for an empty batch, so an incomplete or damaged journal is emptied too.
  Drop(folder);
}

void Journal::Drop(const GameFolder& folder) const {
  ScopedFd journal{folder.OpenExisting(name_, O_RDWR)};
  if (journal.fd >= 0) EmptyJournal(journal.fd, folder.PathOf(name_), true);
}

void Journal::RemoveIfEmpty(const GameFolder& folder) const {
  // It is flushed empty first: a removal that never reached the disk must
  // not bring back the last action's records over later ones.
  std::optional<struct stat> st = folder.Stat(name_);
  if (st && S_ISREG(st->st_mode) && st->st_size == 0 && FlushEmptyJournal(folder, name_))
    ::unlinkat(folder.fd(), name_.c_str(), 0);
}

bool FlushEmptyJournal(const GameFolder& folder, const std::string& journal_name) {
  ScopedFd journal{folder.OpenExisting(journal_name, O_RDONLY)};
  if (journal.fd < 0) return false;
  struct stat st;
  // False when the journal is missing, has grown, or cannot be synced; RemoveIfEmpty then leaves
  // it in place.
  return ::fstat(journal.fd, &st) == 0 && st.st_size == 0 && ::fdatasync(journal.fd) == 0;
}

void FlushJournalBeside(const GameFolder& folder, const std::string& data_name) {
  const std::string journal = folder.FindIgnoringCase(JournalPath(data_name));
  if (!folder.Stat(journal)) return;
  ScopedFd fd{folder.OpenExisting(journal, O_RDONLY)};
  // A missing journal is skipped silently; EINVAL, a descriptor that does not support syncing, is
  // not treated as an error.
  if (fd.fd >= 0 && ::fdatasync(fd.fd) != 0 && errno != EINVAL) ThrowErrno("cannot flush " + folder.PathOf(journal));
}

}  // namespace kt
