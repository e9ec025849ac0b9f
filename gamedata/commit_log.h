#pragma once
// The commit log: the journal as the nodes share it, so that transactions
// that commit together share one flush (group commit).
//
// A node commits under the action lock by appending its transaction to the
// log, unflushed, and lets the lock go; it then waits, holding nothing but
// the flush byte, until its entry is durable: one flush of the log makes
// every entry appended before it durable, in order, so a node that finds
// its entry already covered by another node's flush does not flush at all.
// Nothing of an action's outcome is shown before its entry is durable.
//
// The data file is written only from durable entries (the log first, as
// any write-ahead log): whoever next holds the action lock writes the
// durable entries into ktdata.dat; the entries not yet durable are read by
// every node from the log itself (CatchUp's `pending`), so the next action
// sees every commit before it at once. ktdata.dat is flushed, and the log
// emptied, now and then (a checkpoint) and when a program closes the file.
//
// The file (ktdata.jnl, beside ktdata.dat):
//   0    slot A, 128 bytes  } the log's state, written in turn under the
//   128  slot B             } action lock; the valid one with the higher
//                             counter holds: "KTL1", 4 spare bytes, counter,
//                             boot id (16), next sequence number, last
//                             applied sequence number, applied offset,
//                             appended offset (8 bytes each, least
//                             significant first), FNV-1a checksum
//   224  durable: the last durable sequence number and its checksum,
//        written under the flush byte only
//   256  entries: "KTJ2", sequence number (8), record count (4), per record
//        its number (4) and its 137 bytes, FNV-1a checksum (8)
// Sequence numbers go up by one from entry to entry and are never reused,
// so an old entry left behind a shorter new one never passes for the next.
//
// After the machine stopped (another boot id) or with a damaged state, the
// log is settled from its entries alone: every complete entry in sequence
// from the first is written into the data file.

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/game_folder.h"
#include "gamedata/journal.h"
#include "gamedata/record_file.h"

namespace kt {

// The journal holds a commit log (it begins with a state slot).
bool IsCommitLog(const GameFolder& folder, const std::string& name);
bool IsCommitLogBytes(const std::vector<uint8_t>& bytes);
// The records of a log's entries, in sequence from the first (later over
// earlier), as settling it writes them; empty when it holds none.
RecordBatch CommitLogRecords(const std::vector<uint8_t>& bytes);

class CommitLog {
 public:
  // Opens the log `name` in `folder`, creating it when missing;
  // `nodes_fd`, the node lock file whose flush byte orders the flushes (-1:
  // this program alone writes the game). Throws std::system_error.
  void Open(const GameFolder& folder, const std::string& name, int nodes_fd);
  void Close() { fd_.Reset(); }
  bool IsOpen() const { return fd_.fd >= 0; }

  // Under the action lock: writes every durable entry not yet written into
  // `file`, and gives in `pending` the records of the entries not yet
  // durable (later entries over earlier ones). Settles a log a stopped
  // machine or a damaged state left. Throws std::system_error.
  void CatchUp(const GameFolder& folder, RecordFile& file, RecordBatch& pending);
  // Under the action lock, after CatchUp: appends `batch` as the next
  // entry, not flushed; its sequence number. Nothing is appended when it
  // throws (std::system_error).
  uint64_t Append(const RecordBatch& batch);
  // With no lock held (or any): returns once entry `seq` is durable,
  // flushing the log unless another node's flush covered it. Throws
  // std::system_error.
  void MakeDurable(uint64_t seq);
  // Under the action lock (or the game held alone): every entry made
  // durable and written into `file`, `file` flushed, the log emptied to its
  // state. Throws std::system_error.
  void Settle(const GameFolder& folder, RecordFile& file);
  // Settle, then the log file removed (the other nodes open it again by
  // name at their next action).
  void SettleAndRemove(const GameFolder& folder, RecordFile& file);

 private:
  struct State {
    uint64_t counter = 0;
    uint8_t boot[16] = {};
    uint64_t next_seq = 1;
    uint64_t applied_seq = 0;
    uint64_t applied_off = 0;
    uint64_t appended_off = 0;
  };
  // Reopens the log when another program replaced or removed it.
  void FollowFile(const GameFolder& folder);
  // The state as the file holds it; false when neither slot is valid.
  bool ReadState(State& state) const;
  void WriteState(const State& state);
  uint64_t ReadDurable() const;
  void WriteDurable(uint64_t seq);
  // A log with no valid state: settled from its entries, begun afresh.
  void Recover(RecordFile& file);
  // Writes the entries of [state_.applied_off, end) with a sequence number
  // up to `upto` into `file`; the rest (when `pending`) into `pending`.
  // False when the entries do not follow each other (a damaged log).
  bool Apply(RecordFile& file, uint64_t upto, RecordBatch* pending);
  void FlushLocked();
  void Checkpoint(RecordFile& file);

  std::string name_;
  std::string path_;
  int nodes_fd_ = -1;
  ScopedFd fd_;
  State state_;
};

}  // namespace kt
