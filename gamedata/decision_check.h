#pragma once
// What a decision rests on: each record it read, with the record's version
// (gamedata/record_versions.h) when it was first read for the decision. A
// real write of such a record is refused (StaleRecordError) when the
// record's version moved since, that is when another node wrote it for
// real; reading it again later changes nothing of what is kept. A
// decision's own commits are kept as its new starting point.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "gamedata/record_versions.h"

namespace kt {

// A write of a record that another program changed for real since this one
// read it for the decision being carried out: what was decided from the old
// record no longer holds. Nothing of the action was written.
class StaleRecordError : public std::runtime_error {
 public:
  explicit StaleRecordError(int record)
      : std::runtime_error("record " + std::to_string(record) + " changed meanwhile"), record_(record) {}
  int record() const { return record_; }

 private:
  int record_;
};

class DecisionCheck {
 public:
  // Off, nothing is kept or checked (a program alone in the game).
  void TurnOn(bool on) {
    on_ = on;
    kept_.clear();
  }
  bool On() const { return on_; }
  // The next decision begins: what was kept is forgotten.
  void Begin() { kept_.clear(); }

  // Record n was read for the decision (the first read counts).
  void NoteRead(int n, const RecordVersions& versions) {
    if (on_ && !kept_.count(n)) kept_[n] = versions.Of(n);
  }
  // Throws StaleRecordError when record n, read for the decision, had a
  // real write since (its version moved).
  void Check(int n, const RecordVersions& versions) const;
  // This program wrote record n for real: version `v` is the decision's from now on.
  void Committed(int n, uint64_t v) {
    if (on_) kept_[n] = v;
  }

 private:
  bool on_ = false;
  std::map<int, uint64_t> kept_;  // record -> its version when first read for the decision
};

}  // namespace kt
