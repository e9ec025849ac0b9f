#include "gamedata/commit_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "gamedata/device_retry.h"
#include "gamedata/game_lock.h"
#include "gamedata/little_endian.h"
#include "gamedata/system_error.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

constexpr char kStateMagic[4] = {'K', 'T', 'L', '1'};
constexpr char kEntryMagic[4] = {'K', 'T', 'J', '2'};
constexpr off_t kSlotSize = 128;
constexpr size_t kSlotBody = 4 + 4 + 8 + 16 + 8 * 4;  // what the slot's checksum covers
constexpr off_t kDurableAt = 224;
constexpr uint64_t kEntriesAt = 256;
constexpr size_t kEntryHeader = 4 + 8 + 4;
constexpr size_t kEntryRecord = 4 + kRecordSize;
// The log is emptied (the data file flushed) once this much of it was
// written into the data file; past the most, the holder of the action lock
// makes every entry durable itself so that it can empty it.
constexpr uint64_t kCheckpointBytes = 256 * 1024;
constexpr uint64_t kMostBytes = 4 * 1024 * 1024;

// This boot of the machine (zeros when unknown: then a stop is never told).
const std::array<uint8_t, 16>& BootId() {
  static const std::array<uint8_t, 16> id = [] {
    std::array<uint8_t, 16> bytes{};
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string text;
    std::getline(in, text);
    size_t k = 0;
    int half = -1;
    for (char c : text) {
      int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (v < 0) continue;
      if (half < 0) {
        half = v;
      } else if (k < bytes.size()) {
        bytes[k++] = static_cast<uint8_t>(half * 16 + v);
        half = -1;
      }
    }
    return bytes;
  }();
  return id;
}

// A first sequence number no earlier log of this game can have reached.
uint64_t FreshSequence() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

std::vector<uint8_t> EncodeEntry(uint64_t seq, const RecordBatch& batch) {
  std::vector<uint8_t> out(kEntryHeader + batch.size() * kEntryRecord + 8);
  std::memcpy(out.data(), kEntryMagic, 4);
  PutLittleEndian(out.data() + 4, seq, 8);
  PutLittleEndian(out.data() + 12, batch.size(), 4);
  size_t at = kEntryHeader;
  for (const auto& [n, r] : batch) {
    PutLittleEndian(out.data() + at, static_cast<uint32_t>(n), 4);
    std::memcpy(out.data() + at + 4, r.bytes.data(), kRecordSize);
    at += kEntryRecord;
  }
  PutLittleEndian(out.data() + at, Fnv1a(out.data(), at), 8);
  return out;
}

// The entry at `in` (of `size` bytes left): its length, sequence number and
// records; 0 when it is incomplete or damaged.
size_t DecodeEntry(const uint8_t* in, size_t size, uint64_t& seq, RecordBatch* records) {
  if (size < kEntryHeader + 8 || std::memcmp(in, kEntryMagic, 4) != 0) return 0;
  const uint64_t count = GetLittleEndian(in + 12, 4);
  if (count > (size - kEntryHeader - 8) / kEntryRecord) return 0;
  const size_t body = kEntryHeader + static_cast<size_t>(count) * kEntryRecord;
  if (GetLittleEndian(in + body, 8) != Fnv1a(in, body)) return 0;
  seq = GetLittleEndian(in + 4, 8);
  if (records) {
    for (size_t k = 0; k < count; ++k) {
      const uint8_t* rec = in + kEntryHeader + k * kEntryRecord;
      const uint32_t n = static_cast<uint32_t>(GetLittleEndian(rec, 4));
      if (n < 1 || n > 0x7FFFFFFF) return 0;
      Record r;
      std::memcpy(r.bytes.data(), rec + 4, kRecordSize);
      (*records)[static_cast<int>(n)] = r;
    }
  }
  return body + 8;
}

std::vector<uint8_t> ReadRange(int fd, uint64_t from, uint64_t to, const std::string& path) {
  std::vector<uint8_t> bytes(static_cast<size_t>(to - from));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(from + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowErrno("cannot read " + path);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// The entries from the first one on, each following the one before, up to
// `end`: their records merged, and the last sequence number (0 when none).
RecordBatch EntriesInSequence(const std::vector<uint8_t>& bytes, uint64_t& last, size_t end) {
  RecordBatch merged;
  last = 0;
  end = std::min(end, bytes.size());
  for (size_t at = kEntriesAt; at < end;) {
    uint64_t seq = 0;
    RecordBatch records;
    const size_t size = DecodeEntry(bytes.data() + at, end - at, seq, &records);
    if (size == 0 || (last != 0 && seq != last + 1)) break;
    for (auto& [n, r] : records) merged[n] = r;
    last = seq;
    at += size;
  }
  return merged;
}

}  // namespace

bool IsCommitLogBytes(const std::vector<uint8_t>& bytes) {
  for (size_t at : {size_t{0}, static_cast<size_t>(kSlotSize)})
    if (bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, kStateMagic, 4) == 0) return true;
  return false;
}

RecordBatch CommitLogRecords(const std::vector<uint8_t>& bytes) {
  // With a valid state of this boot, only the entries it counts as appended
  // (an entry written by a node killed before its state was, never was).
  size_t end = bytes.size();
  uint64_t best = 0;
  for (size_t slot = 0; slot < 2; ++slot) {
    const size_t at = slot * static_cast<size_t>(kSlotSize);
    if (bytes.size() < at + kSlotBody + 8) continue;
    const uint8_t* s = bytes.data() + at;
    if (std::memcmp(s, kStateMagic, 4) != 0 || GetLittleEndian(s + kSlotBody, 8) != Fnv1a(s, kSlotBody)) continue;
    if (std::memcmp(s + 16, BootId().data(), 16) != 0 || GetLittleEndian(s + 8, 8) < best) continue;
    best = GetLittleEndian(s + 8, 8);
    end = static_cast<size_t>(std::min<uint64_t>(GetLittleEndian(s + 56, 8), bytes.size()));
  }
  uint64_t last = 0;
  return EntriesInSequence(bytes, last, end);
}

bool IsCommitLog(const GameFolder& folder, const std::string& name) {
  ScopedFd fd{folder.OpenExisting(name, O_RDONLY)};
  if (fd.fd < 0) return false;
  // Both slots' magic: the head of the file is enough.
  std::vector<uint8_t> head(static_cast<size_t>(kSlotSize) + 4);
  const ssize_t got = ::pread(fd.fd, head.data(), head.size(), 0);
  head.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return IsCommitLogBytes(head);
}

void CommitLog::Open(const GameFolder& folder, const std::string& name, int nodes_fd) {
  name_ = name;
  path_ = folder.PathOf(name);
  nodes_fd_ = nodes_fd;
  fd_ = ScopedFd(folder.OpenOrCreate(name, O_RDWR));
  if (fd_.fd < 0) ThrowErrno("cannot open " + path_);
}

void CommitLog::FollowFile(const GameFolder& folder) {
  std::optional<struct stat> named = folder.Stat(name_);
  struct stat open;
  if (named && fd_.fd >= 0 && ::fstat(fd_.fd, &open) == 0 && named->st_ino == open.st_ino &&
      named->st_dev == open.st_dev)
    return;
  Open(folder, name_, nodes_fd_);
}

bool CommitLog::ReadState(State& state) const {
  uint8_t bytes[2 * kSlotSize] = {};
  if (::pread(fd_.fd, bytes, sizeof bytes, 0) < static_cast<ssize_t>(kSlotSize)) {
    if (::pread(fd_.fd, bytes, kSlotSize, 0) != kSlotSize) return false;
  }
  bool found = false;
  for (int slot = 0; slot < 2; ++slot) {
    const uint8_t* s = bytes + slot * kSlotSize;
    if (std::memcmp(s, kStateMagic, 4) != 0 || GetLittleEndian(s + kSlotBody, 8) != Fnv1a(s, kSlotBody)) continue;
    const uint64_t counter = GetLittleEndian(s + 8, 8);
    if (found && counter <= state.counter) continue;
    found = true;
    state.counter = counter;
    std::memcpy(state.boot, s + 16, 16);
    state.next_seq = GetLittleEndian(s + 32, 8);
    state.applied_seq = GetLittleEndian(s + 40, 8);
    state.applied_off = GetLittleEndian(s + 48, 8);
    state.appended_off = GetLittleEndian(s + 56, 8);
  }
  return found;
}

void CommitLog::WriteState(const State& state) {
  State next = state;
  next.counter = state_.counter + 1;
  uint8_t s[kSlotSize] = {};
  std::memcpy(s, kStateMagic, 4);
  PutLittleEndian(s + 8, next.counter, 8);
  std::memcpy(s + 16, next.boot, 16);
  PutLittleEndian(s + 32, next.next_seq, 8);
  PutLittleEndian(s + 40, next.applied_seq, 8);
  PutLittleEndian(s + 48, next.applied_off, 8);
  PutLittleEndian(s + 56, next.appended_off, 8);
  PutLittleEndian(s + kSlotBody, Fnv1a(s, kSlotBody), 8);
  // The other slot than the one that holds now: a write cut short leaves
  // the state as it was.
  BeforeFileWrite();
  RetryDeviceOperation([&] { WriteWhole(fd_.fd, s, kSlotSize, static_cast<off_t>((next.counter % 2) * kSlotSize), path_); });
  state_ = next;
}

uint64_t CommitLog::ReadDurable() const {
  uint8_t b[16] = {};
  if (::pread(fd_.fd, b, sizeof b, kDurableAt) != sizeof b) return 0;
  // Half written (read while another node writes it): nothing counts as durable.
  return GetLittleEndian(b + 8, 8) == Fnv1a(b, 8) ? GetLittleEndian(b, 8) : 0;
}

void CommitLog::WriteDurable(uint64_t seq) {
  uint8_t b[16] = {};
  PutLittleEndian(b, seq, 8);
  PutLittleEndian(b + 8, Fnv1a(b, 8), 8);
  BeforeFileWrite();
  RetryDeviceOperation([&] { WriteWhole(fd_.fd, b, sizeof b, kDurableAt, path_); });
}

void CommitLog::CatchUp(const GameFolder& folder, RecordFile& file, RecordBatch& pending) {
  FollowFile(folder);
  pending.clear();
  struct stat st;
  if (::fstat(fd_.fd, &st) != 0) ThrowErrno("cannot size " + path_);
  State found;
  const auto& boot = BootId();
  if (st.st_size == 0) {
    // A new log.
    State fresh;
    std::memcpy(fresh.boot, boot.data(), 16);
    fresh.next_seq = FreshSequence();
    fresh.applied_seq = fresh.next_seq - 1;
    fresh.applied_off = fresh.appended_off = kEntriesAt;
    state_ = State{};
    WriteDurable(fresh.applied_seq);
    WriteState(fresh);
    return;
  }
  if (!ReadState(found) || std::memcmp(found.boot, boot.data(), 16) != 0 || found.applied_off < kEntriesAt ||
      found.applied_off > found.appended_off || found.appended_off > static_cast<uint64_t>(st.st_size)) {
    Recover(file);
    return;
  }
  state_ = found;
  if (!Apply(file, ReadDurable(), &pending)) {
    pending.clear();
    Recover(file);
    return;
  }
  if (state_.appended_off >= kMostBytes) {
    // Too long: made durable now, all of it, so that it can be emptied.
    FlushLocked();
    if (!Apply(file, std::numeric_limits<uint64_t>::max(), nullptr)) {
      Recover(file);
      return;
    }
    pending.clear();
  }
  if (state_.applied_off == state_.appended_off && state_.appended_off >= kCheckpointBytes) Checkpoint(file);
}

bool CommitLog::Apply(RecordFile& file, uint64_t upto, RecordBatch* pending) {
  if (state_.applied_off == state_.appended_off) return true;
  const std::vector<uint8_t> bytes = ReadRange(fd_.fd, state_.applied_off, state_.appended_off, path_);
  if (bytes.size() != state_.appended_off - state_.applied_off) return false;
  State next = state_;
  uint64_t expect = state_.applied_seq + 1;
  bool applying = true;  // the durable entries are the first ones
  for (size_t at = 0; at < bytes.size(); ++expect) {
    uint64_t seq = 0;
    RecordBatch records;
    const size_t size = DecodeEntry(bytes.data() + at, bytes.size() - at, seq, &records);
    if (size == 0 || seq != expect) return false;
    if (applying && seq <= upto) {
      try {
        for (const auto& [n, r] : records) file.Write(n, r);
        next.applied_seq = seq;
        next.applied_off += size;
        at += size;
        continue;
      } catch (const std::system_error&) {
        // The data file refuses it (a failing disk): the entry is safe in
        // the log, read from there, and written at the next catch-up.
        if (!pending) throw;
        applying = false;
      }
    }
    applying = false;
    if (!pending) break;
    for (auto& [n, r] : records) (*pending)[n] = r;
    at += size;
  }
  if (next.applied_off != state_.applied_off) WriteState(next);
  return true;
}

uint64_t CommitLog::Append(const RecordBatch& batch) {
  const uint64_t seq = state_.next_seq;
  const std::vector<uint8_t> entry = EncodeEntry(seq, batch);
  BeforeFileWrite();
  RetryDeviceOperation([&] { WriteWhole(fd_.fd, entry.data(), entry.size(), static_cast<off_t>(state_.appended_off), path_); });
  State next = state_;
  next.next_seq = seq + 1;
  next.appended_off += entry.size();
  WriteState(next);
  return seq;
}

void CommitLog::MakeDurable(uint64_t seq) {
  if (!IsOpen() || ReadDurable() >= seq) return;
  FlushTurn turn(nodes_fd_);
  if (ReadDurable() >= seq) return;  // another node's flush covered it
  // Every entry appended so far is made durable by this one flush.
  State now;
  uint64_t upto = seq;
  if (ReadState(now) && now.next_seq > 0) upto = std::max(upto, now.next_seq - 1);
  FlushFile(fd_.fd, path_);
  WriteDurable(upto);
}

void CommitLog::FlushLocked() {
  FlushTurn turn(nodes_fd_);
  FlushFile(fd_.fd, path_);
  WriteDurable(state_.next_seq - 1);
}

void CommitLog::Checkpoint(RecordFile& file) {
  // What was written into the data file is kept there before the entries go.
  file.Flush();
  State next = state_;
  next.applied_off = next.appended_off = kEntriesAt;
  WriteState(next);
  BeforeFileWrite();
  if (::ftruncate(fd_.fd, static_cast<off_t>(kEntriesAt)) != 0) ThrowErrno("cannot empty " + path_);
}

void CommitLog::Recover(RecordFile& file) {
  struct stat st;
  if (::fstat(fd_.fd, &st) != 0) ThrowErrno("cannot size " + path_);
  const std::vector<uint8_t> bytes = ReadRange(fd_.fd, 0, static_cast<uint64_t>(st.st_size), path_);
  // Whatever the log holds is made durable before any of it reaches the data file.
  FlushFile(fd_.fd, path_);
  uint64_t last = 0;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "KTJ1", 4) == 0) {
    // A journal of one action, as the programs that hold the game alone write it.
    for (const auto& [n, r] : DecodeJournal(bytes)) file.Write(n, r);
  } else {
    for (const auto& [n, r] : EntriesInSequence(bytes, last, bytes.size())) file.Write(n, r);
  }
  file.Flush();
  State fresh;
  std::memcpy(fresh.boot, BootId().data(), 16);
  fresh.next_seq = std::max(last + 1, FreshSequence());
  fresh.applied_seq = fresh.next_seq - 1;
  fresh.applied_off = fresh.appended_off = kEntriesAt;
  State previous;
  state_.counter = ReadState(previous) ? previous.counter : 0;
  {
    FlushTurn turn(nodes_fd_);
    WriteDurable(fresh.applied_seq);
  }
  WriteState(fresh);
  BeforeFileWrite();
  if (::ftruncate(fd_.fd, static_cast<off_t>(kEntriesAt)) != 0) ThrowErrno("cannot empty " + path_);
}

void CommitLog::Settle(const GameFolder& folder, RecordFile& file) {
  RecordBatch pending;
  CatchUp(folder, file, pending);
  if (state_.applied_off != state_.appended_off) {
    FlushLocked();
    if (!Apply(file, std::numeric_limits<uint64_t>::max(), nullptr)) {
      Recover(file);
      return;
    }
  }
  Checkpoint(file);
}

void CommitLog::SettleAndRemove(const GameFolder& folder, RecordFile& file) {
  Settle(folder, file);
  // Emptied, the log is of no further use. (Should its removal not reach
  // the disk, it comes back holding no entry.)
  ::unlinkat(folder.fd(), name_.c_str(), 0);
  Close();
}

}  // namespace kt
