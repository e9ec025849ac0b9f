/*
 * Reads and writes the change counter and its ring in the node lock file with positioned reads and
 * writes. Bump gives each item the next count, writes one 8-byte entry per item into the ring
 * slots after the old count, and writes the new counter last. ItemsBetween reads those entries
 * back, checking each stored low 32 bits of its count. ChangeWatch::Take turns them into an
 * ascending list with each item once, or falls back to everything.
 */
#include "gamedata/change_mark.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "gamedata/little_endian.h"
#include "gamedata/system_error.h"

namespace kt {

namespace {

using Entry = std::array<uint8_t, kChangeEntrySize>;

// Reads until `size` bytes or end of file; an error other than EINTR stops the read like end of
// file, so the unread rest comes back as zeros.
void ReadAt(int fd, void* into, size_t size, int64_t at) {
  auto* bytes = static_cast<uint8_t*>(into);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, bytes + done, size - done, static_cast<off_t>(at) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  // Past the end of a new file: zeros.
  std::fill(bytes + done, bytes + size, uint8_t{0});
}

void WriteAt(int fd, const void* from, size_t size, int64_t at) {
  const auto* bytes = static_cast<const uint8_t*>(from);
  size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(at) + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ThrowErrno("cannot mark a change in the node lock file");
    done += static_cast<size_t>(put);
  }
}

// File offset of the ring slot for a count: count 4097 lands at 64 + (4097 % 4096) * 8 = 72, the
// same slot as count 1.
int64_t SlotAt(uint64_t count) { return kChangeRingAt + static_cast<int64_t>(count % kChangeRingEntries) * kChangeEntrySize; }

}  // namespace

bool Changes::Has(int item) const { return everything || std::binary_search(items.begin(), items.end(), item); }

uint64_t ChangeMark::Count() const {
  if (fd_ < 0) return 0;
  uint8_t bytes[8];
  ReadAt(fd_, bytes, sizeof bytes, kChangeCounterAt);
  return GetLittleEndian(bytes, 8);
}

void ChangeMark::Bump(const std::vector<int>& items) const {
  if (fd_ < 0 || items.empty()) return;
  const uint64_t count = Count();
  // With count 10 and three items, entries 11, 12 and 13 are written and the counter becomes 13.
  uint64_t next = count + items.size();
  if (items.size() < kChangeRingEntries) {
    // The ring's slots, written in at most two runs (it wraps once at most).
    std::vector<uint8_t> run;
    uint64_t run_start = count + 1;
    for (uint64_t q = count + 1; q <= next; ++q) {
      Entry e;
      PutLittleEndian(e.data(), q & 0xffffffffu, 4);
      PutLittleEndian(e.data() + 4, static_cast<uint32_t>(items[q - count - 1]), 4);
      run.insert(run.end(), e.begin(), e.end());
      // A run ends at the last item or at the ring's last slot: from count 4094 with three items,
      // 4095 is written alone at slot 4095, then 4096 and 4097 together from slot 0.
      if (q == next || (q + 1) % kChangeRingEntries == 0) {
        WriteAt(fd_, run.data(), run.size(), SlotAt(run_start));
        run.clear();
        run_start = q + 1;
      }
    }
  } else {
    next = count + kChangeRingEntries + 1;  // more than the ring holds: watchers look at everything
  }
  uint8_t counter[8];
  PutLittleEndian(counter, next, 8);
  WriteAt(fd_, counter, sizeof counter, kChangeCounterAt);
}

bool ChangeMark::ItemsBetween(uint64_t from, uint64_t to, std::vector<int>& items) const {
  if (fd_ < 0 || to < from || to - from >= kChangeRingEntries) return false;
  uint64_t q = from + 1;
  while (q <= to) {
    // One read per run of slots up to the ring's end.
    const uint64_t run = std::min(to - q + 1, kChangeRingEntries - q % kChangeRingEntries);
    std::vector<uint8_t> bytes(static_cast<size_t>(run) * kChangeEntrySize);
    ReadAt(fd_, bytes.data(), bytes.size(), SlotAt(q));
    for (uint64_t i = 0; i < run; ++i, ++q) {
      const uint8_t* e = bytes.data() + i * kChangeEntrySize;
      if (GetLittleEndian(e, 4) != (q & 0xffffffffu)) return false;  // overwritten, or never written
      // Read as signed 32 bits, so side channels such as -1 come back negative.
      items.push_back(static_cast<int>(static_cast<int32_t>(GetLittleEndian(e + 4, 4))));
    }
  }
  return true;
}

Changes ChangeWatch::Take(const ChangeMark& mark) {
  Changes changes;
  const uint64_t now = mark.Count();
  if (now == seen_) return changes;
  // A counter that went backwards, or entries no longer all in the ring, means everything, and any
  // items already read are dropped.
  if (now < seen_ || !mark.ItemsBetween(seen_, now, changes.items)) {
    changes.everything = true;
    changes.items.clear();
  } else {
    // Sorted with duplicates removed, which Changes::Has needs for its binary search.
    std::sort(changes.items.begin(), changes.items.end());
    changes.items.erase(std::unique(changes.items.begin(), changes.items.end()), changes.items.end());
  }
  seen_ = now;
  return changes;
}

}  // namespace kt
