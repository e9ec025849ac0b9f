#pragma once
// The record store over ktdata.dat: 137-byte records numbered from 1, one
// seek per record, no caching. Reads past the end give a zero record.
//
// An action that changes several records writes them in one transaction
// (RecordTransaction): all of them or none, even when the process is killed
// between two writes. Its records go first to the journal beside the data
// file (ktdata.jnl: the records with a checksum, flushed to disk), then to the
// data file (flushed), and the journal is emptied. Opening the data file finishes a
// complete journal left by a killed program and drops an incomplete one, so
// every program sees either the before or the after of each action. The
// data file's own format is untouched.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gamedata/change_mark.h"
#include "gamedata/game_folder.h"
#include "gamedata/record.h"

namespace kt {

constexpr const char* kDataFileName = "ktdata.dat";

// A write of a record that another program changed since this one read it
// for the decision being carried out: what was decided from the old record
// no longer holds. Nothing of the action was written.
class StaleRecordError : public std::runtime_error {
 public:
  explicit StaleRecordError(int record)
      : std::runtime_error("record " + std::to_string(record) + " changed meanwhile"), record_(record) {}
  int record() const { return record_; }

 private:
  int record_;
};

class DataFile {
 public:
  DataFile() = default;
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  DataFile(DataFile&& other) noexcept;
  DataFile& operator=(DataFile&& other) noexcept;

  // Opens (creating an empty file if missing) for reading and writing, and
  // settles what a killed program may have left: first a set of files it
  // committed (SettleFileSet), then the journal; the name is matched
  // without regard to case (GameFilePath). Throws std::system_error when the
  // file cannot be opened.
  void Open(const std::string& path = kDataFileName);
  // As Open, but a missing file is an error (ENOENT) and is not created.
  void OpenExisting(const std::string& path = kDataFileName);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Whole records in the file; a partial last record (a damaged file) is not
  // counted, reads as its bytes padded with zeros and is replaced when written.
  int RecordCount() const;
  // The file's length in bytes (0 when not open).
  long long ByteLength() const;
  Record ReadRecord(int n) const;
  // Reads record n only to keep the fields a write leaves alone (a helper
  // that writes a whole decoded record back, or a derived value): unlike
  // ReadRecord it is no part of the decision, so a write is still checked
  // against the read the decision made (CheckForOtherWriters).
  Record ReadRecordToMerge(int n) const;
  // Writes record n (inside a transaction: held until the commit). Only a
  // file that was empty when opened, or emptied by Truncate, grows: writing
  // beyond the end of a game's file throws std::out_of_range, so a damaged
  // record number never extends ktdata.dat. Throws std::system_error.
  void WriteRecord(int n, const Record& r);
  // Empties the file (the initialisation programs start from nothing).
  void Truncate();

  // Transactions; use RecordTransaction. Between Begin and Commit, writes
  // are held in memory and reads see them. A transaction begun inside
  // another joins it: only the outermost commit writes, and abandoning any
  // of them abandons the whole action.
  void BeginTransaction();
  void CommitTransaction();
  void AbandonTransaction();
  bool InTransaction() const { return depth_ > 0; }

  // The bytes of records `first` to `last` as they stand in the file (one
  // read; a transaction's held writes are not in it), shorter at the end of
  // the file.
  std::string ReadBytes(int first, int last) const;
  // Several programs write the file at once (callers on several nodes). A
  // decision (one command of a caller, across every question it asks) keeps
  // each record as it was first read for it; reading the record again later
  // does not change what is kept. Every write, and every commit, first checks
  // that no record it writes was changed by another program since then, and
  // otherwise throws StaleRecordError with nothing written. What this
  // program commits is kept as the record's new state for the rest of the
  // decision. A change that DerivedChange calls derived only does not count.
  void CheckForOtherWriters(bool on);
  // Ends the decision: what was kept is forgotten, the next reads begin the
  // next decision. Called where a command begins.
  void BeginDecision();
  // Whether `now` differs from `kept` (both record n) only in values that
  // follow from the rest and from time (a score, a planet's growth), which
  // another program may rewrite without changing any decision.
  using DerivedChange = std::function<bool(int n, const Record& kept, const Record& now)>;
  void SetDerivedChange(DerivedChange derived) { derived_change_ = std::move(derived); }
  // Writes a value derived from the record as it stands now (read with
  // ReadRecordToMerge): no part of a decision, so neither checked nor kept.
  void WriteDerived(int n, const Record& r);

  // Other nodes watch this file: every write bumps `mark` with the records
  // it is about to write (gamedata/change_mark.h).
  void SetChangeMark(ChangeMark mark) { change_mark_ = mark; }

  // How many record writes this program has made to the file: unchanged
  // means everything it read since then is still as it wrote it.
  long long WriteCount() const { return write_count_; }

  // Settles a journal that another program, killed in the middle of an
  // action, left beside the file since it was opened (several callers
  // share the file: the next to take the action lock finishes the action).
  void SettleJournalLeftBehind();

  // A test seam: called before every write that reaches a file (journal,
  // records, and the other files of the game: gamedata/write_hook.h), so a
  // test can kill the process at each one in turn.
  static void SetBeforeWriteHook(std::function<void()> hook);

  // The checks that every action is all or nothing, for the tests (off
  // otherwise). An action runs from one wait for a key to the next. While
  // on, these stop the program (a message on standard error, then abort):
  // a record written outside a transaction when the same action already
  // wrote one outside a transaction, and a transaction still open when the
  // door waits for a key. Process-wide, over every open data file.
  static void SetActionChecks(bool on);
  static bool ActionChecks();
  // The door calls this at every wait for a key: the action before it must
  // be committed; what comes after is the next action.
  static void KeyWaitCheckpoint();

  // Read-modify-write of a single number field.
  double GetNumber(int n, int offset) const;
  void SetNumber(int n, int offset, double value);

 private:
  void OpenWith(const std::string& path, bool create);
  void WriteDirect(int n, const Record& r);
  void WriteAll(const std::map<int, Record>& records);
  void MarkChanging(const std::map<int, Record>& records);
  void SettleJournal();
  void EmptyJournal(bool durable = true);

  std::optional<GameFolder> folder_;  // the folder of the file and its journal
  int fd_ = -1;
  std::string journal_name_;  // in folder_
  std::string journal_path_;  // for messages
  int journal_fd_ = -1;  // open only while the journal is read or written
  bool growable_ = false;
  int depth_ = 0;
  bool abandoned_ = false;
  std::map<int, Record> pending_;
  long long write_count_ = 0;
  bool check_others_ = false;
  // Each record as first read for the decision, or as this program last committed it.
  mutable std::map<int, Record> decided_;
  std::set<int> derived_pending_;  // records of the transaction written only by WriteDerived
  DerivedChange derived_change_;
  ChangeMark change_mark_;
  Record ReadFromFile(int n) const;
  void CheckNotChanged(int n) const;
  void KeepDerived(int n, const Record& written);
};

// The name of the journal beside a data file: ktdata.dat -> ktdata.jnl.
std::string JournalPath(const std::string& data_path);
// A commit empties its journal without flushing it (its records are on
// disk by then). Before the journal is removed, or the data file beside it
// replaced, the empty journal is flushed, so that a machine that stops
// cannot bring an old action back over newer records.
// FlushEmptyJournal: true when `journal_name` is there, empty and flushed.
bool FlushEmptyJournal(const GameFolder& folder, const std::string& journal_name);
// Flushes the journal of `data_name` in `folder`, when there is one.
void FlushJournalBeside(const GameFolder& folder, const std::string& data_name);
// The records of a journal's bytes when it is complete (the action it holds
// is finished by the next program to open the data file); empty for an
// incomplete or damaged one, which is dropped.
std::map<int, Record> DecodeJournal(const std::vector<uint8_t>& bytes);

// One action's writes, all or nothing: Commit writes them together; leaving
// the scope without Commit (a refusal, an error, the end of the call)
// writes none of them.
class RecordTransaction {
 public:
  explicit RecordTransaction(DataFile& file) : file_(file) { file_.BeginTransaction(); }
  ~RecordTransaction() {
    if (!done_) file_.AbandonTransaction();
  }
  RecordTransaction(const RecordTransaction&) = delete;
  RecordTransaction& operator=(const RecordTransaction&) = delete;
  void Commit() {
    done_ = true;
    file_.CommitTransaction();
  }

 private:
  DataFile& file_;
  bool done_ = false;
};

// Opens ktdata.dat in the current directory.
DataFile OpenDataFile();

}  // namespace kt
