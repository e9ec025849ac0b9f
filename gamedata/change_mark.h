#pragma once
// What the nodes changed, told cheaply: a counter and a ring of what each
// change touched, kept in the node lock file (ktnodes.lck) beside its byte
// locks. A node that changes something bumps the mark, under the action
// lock; a node that wakes compares the counter with the one it last saw and
// reads the ring only when the counter moved. A quiet game costs a waking
// node one 8-byte read and nothing else.
//
// What a change names (an "item"): a record number of ktdata.dat (1 and
// up), or a side channel (below 0): another file of the game that nodes
// watch, named by a constant here.
//
// The one cross-node rule for news of other nodes:
//   writer:  records: the data file bumps the mark itself at every commit
//            (DataFile::SetChangeMark), before it writes them, and raises
//            the versions of those it changes for real (record_versions.h);
//            a side file: write it, then mark.Bump({kSomeChannel}).
//   watcher: ChangeWatch watch;  watch.Start(mark);    // at the start
//            at each wake (action lock held): Changes c = watch.Take(mark);
//            if (c.everything) look at all of it; else look at c.items only.
// Both sides hold the action lock, so a watcher never sees half a bump.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "gamedata/record_versions.h"

namespace kt {

// Side channels: files other than ktdata.dat whose changes nodes watch.
// Each new kind of shared file gets its own negative number here.
constexpr int kNodesChannel = -1;  // who is in the game (callers entering, leaving)
constexpr int kRadioChannel = -2;  // the radio messages

// What changed since a watcher last looked.
struct Changes {
  bool everything = false;  // too much, or unknown: look at everything
  std::vector<int> items;   // otherwise: what changed, ascending, each once
  bool Any() const { return everything || !items.empty(); }
  bool Has(int item) const;
};

// The mark in an open node lock file (not owned). With no file (-1) it
// bumps nothing and every look says nothing changed.
class ChangeMark {
 public:
  ChangeMark() = default;
  explicit ChangeMark(int nodes_fd) : fd_(nodes_fd) {}
  bool Open() const { return fd_ >= 0; }
  // The node lock file (-1 without one).
  int fd() const { return fd_; }

  // Notes that `items` change (now, or were just changed). Throws
  // std::system_error when the file cannot be written.
  void Bump(const std::vector<int>& items) const;
  void Bump(std::initializer_list<int> items) const { Bump(std::vector<int>(items)); }
  // The records' versions kept in the same file.
  RecordVersions Versions() const { return RecordVersions(fd_); }
  // The counter: how many items were ever bumped (0 when unreadable).
  uint64_t Count() const;

  // Reads the items bumped after `from` up to `to` (= Count()); false when
  // they are no longer all in the ring or the ring is damaged.
  bool ItemsBetween(uint64_t from, uint64_t to, std::vector<int>& items) const;

 private:
  int fd_ = -1;
};

// One watcher's place in the mark.
class ChangeWatch {
 public:
  // From now on: what changed before this is not news.
  void Start(const ChangeMark& mark) { seen_ = mark.Count(); }
  // What changed since the last Start or Take.
  Changes Take(const ChangeMark& mark);

 private:
  uint64_t seen_ = 0;
};

// Where the mark lives in ktnodes.lck (for the tests): the counter, then the
// ring of the last kChangeRingEntries items, each with its counter value.
constexpr int64_t kChangeCounterAt = 0;
constexpr int64_t kChangeRingAt = 64;
constexpr uint64_t kChangeRingEntries = 4096;
constexpr int64_t kChangeEntrySize = 4 + 4;  // low 32 bits of its count, then the item
static_assert(kChangeRingAt + static_cast<int64_t>(kChangeRingEntries) * kChangeEntrySize == 32832);

}  // namespace kt
