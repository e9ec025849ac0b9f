#pragma once
// The journal: one transaction's records, made durable before any of them
// reaches the data file, so that an action is whole or absent however the
// program ends. It lies beside the data file (ktdata.dat -> ktdata.jnl) and
// holds "KTJ1", the record count (4 bytes, least significant first), per
// record its number (4 bytes) and its 137 bytes, then a 64-bit FNV-1a
// checksum of everything before it.
//
// Commit: the journal written and flushed, the records written in place,
// the data file flushed, the journal emptied (not flushed: see Commit).
// Replay: a complete journal left behind is an action that may be half
// written: its records are written again; an incomplete or damaged one never
// reached the data file and is dropped.
//
// The journal is opened by name for each use, never kept open: several
// nodes share it, one at a time under the action lock, and another node
// may remove an empty one between two actions. A batch is the unit a
// commit writes; batches of several writers could share one commit.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gamedata/game_folder.h"
#include "gamedata/record.h"
#include "gamedata/record_file.h"

namespace kt {

// Records by number, each once: what one commit writes.
using RecordBatch = std::map<int, Record>;

// The 64-bit FNV-1a checksum the journal and the commit log end their entries with.
uint64_t Fnv1a(const uint8_t* data, size_t size);

std::vector<uint8_t> EncodeJournal(const RecordBatch& records);
// The records of a journal's bytes when it is complete; empty for an
// incomplete or damaged one.
RecordBatch DecodeJournal(const std::vector<uint8_t>& bytes);

// The name of the journal beside a data file: ktdata.dat -> ktdata.jnl.
std::string JournalPath(const std::string& data_path);

class Journal {
 public:
  // The journal beside the data file `data_name` in `folder` (found without
  // regard to case).
  void Locate(const GameFolder& folder, const std::string& data_name);
  const std::string& name() const { return name_; }

  // Writes `batch` whole into `file`: journal first (flushed), then the
  // records, then the data file flushed, then the journal emptied. The
  // empty journal is flushed only when `flush_empty`: should the machine
  // stop before an unflushed emptying reaches the disk, the journal comes
  // back whole and rewrites the same records (the next commit's journal,
  // flushed, replaces it first; FlushEmptyJournal runs before the journal
  // is removed or its data file replaced). Throws std::system_error.
  void Commit(const GameFolder& folder, const RecordBatch& batch, RecordFile& file, bool flush_empty) const;

  // A journal with something in it lies beside the file (one stat).
  bool NonEmpty(const GameFolder& folder) const;
  // The records of a complete journal left behind; empty when there is
  // none, it is empty, or it is incomplete.
  RecordBatch LeftBehind(const GameFolder& folder) const;
  // Writes `batch` (what LeftBehind gave) into `file`, flushes it and
  // empties the journal, flushed.
  void Replay(const GameFolder& folder, const RecordBatch& batch, RecordFile& file) const;
  // Empties the journal, flushed (nothing when there is none).
  void Drop(const GameFolder& folder) const;
  // An empty journal is of no further use: flushed empty, then removed.
  void RemoveIfEmpty(const GameFolder& folder) const;

 private:
  std::string name_;  // in the folder
};

// True when `journal_name` is there, empty and flushed.
bool FlushEmptyJournal(const GameFolder& folder, const std::string& journal_name);
// Flushes the journal of `data_name` in `folder`, when there is one.
void FlushJournalBeside(const GameFolder& folder, const std::string& data_name);

}  // namespace kt
