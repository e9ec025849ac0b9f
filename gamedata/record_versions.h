#pragma once
// Each record's version, shared by the nodes: a count of the real writes of
// the record (a write that changes what someone may have decided from it),
// kept in the node lock file ktnodes.lck beside the change mark, never in
// ktdata.dat. A write that only brings a record up to the time (a port's or
// a planet's growth, a score) is derived and raises nothing. Read and raised
// under the action lock only, so a node never sees half a raise.
//
// Version of record n: 8 bytes, least significant first, at kVersionsAt + 8n
// (a file that never held one reads 0).

#include <cstdint>
#include <vector>

namespace kt {

constexpr int64_t kVersionsAt = 65536;
constexpr int64_t kVersionSize = 8;

// The versions in an open node lock file (not owned). With no file (-1)
// every version reads 0 and a raise does nothing.
class RecordVersions {
 public:
  RecordVersions() = default;
  explicit RecordVersions(int nodes_fd) : fd_(nodes_fd) {}
  bool Open() const { return fd_ >= 0; }

  uint64_t Of(int record) const;
  // Raises the version of each of `records` (ascending, each once) in one
  // write; their new versions, in the same order. Throws std::system_error.
  std::vector<uint64_t> Raise(const std::vector<int>& records) const;

 private:
  int fd_ = -1;
};

}  // namespace kt
