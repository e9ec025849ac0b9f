#pragma once
// The game's record store over ktdata.dat, made of three pieces:
//   - the record file (gamedata/record_file.h): reads and writes of records;
//   - the journal (gamedata/journal.h): an action's writes whole or absent;
//     beside other nodes, the commit log (gamedata/commit_log.h), whose
//     commits share their flushes;
//   - the decision check (gamedata/decision_check.h): beside other nodes, a
//     write refused when a record it was decided from had a real write since.
// An action that changes several records writes them in one transaction
// (RecordTransaction): held in memory, read back by the action, committed
// through the journal at once. Opening the data file finishes a complete
// journal left by a killed program and drops an incomplete one, so every
// program sees either the before or the after of each action. The data
// file's own format is untouched.
//
// Every write says what it is: WriteRecord is a real change (it raises the
// record's version for the other nodes, gamedata/record_versions.h);
// WriteDerived only brings a record up to the time (a port's or a planet's
// growth, a score) and refuses nobody.

#include <optional>
#include <set>
#include <string>

#include "gamedata/change_mark.h"
#include "gamedata/commit_log.h"
#include "gamedata/decision_check.h"
#include "gamedata/game_folder.h"
#include "gamedata/journal.h"
#include "gamedata/record.h"
#include "gamedata/record_file.h"
#include "gamedata/record_versions.h"

namespace kt {

constexpr const char* kDataFileName = "ktdata.dat";

class DataFile {
 public:
  DataFile() = default;
  // Closes without settling the commit log (no lock may be held now): this
  // node's commits are made durable, the rest is left to the next holder.
  ~DataFile() { CloseFiles(); }
  DataFile(DataFile&&) noexcept = default;
  DataFile& operator=(DataFile&&) noexcept = default;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Opens (creating an empty file if missing) for reading and writing, and
  // settles what a killed program may have left: first a set of files it
  // committed (SettleFileSet), then the journal; the name is matched
  // without regard to case (GameFilePath). Throws std::system_error when the
  // file cannot be opened.
  void Open(const std::string& path = kDataFileName);
  // As Open, but a missing file is an error (ENOENT) and is not created.
  void OpenExisting(const std::string& path = kDataFileName);
  // Closes the file; beside other nodes (the action lock held), the commit
  // log is settled into the data file first and removed.
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // Whole records in the file (see gamedata/record_file.h) and its length in bytes.
  int RecordCount() const { return file_.RecordCount(); }
  long long ByteLength() const { return file_.ByteLength(); }
  // Record n, as this program's open transaction holds it or as the file
  // has it; beside other nodes, part of the decision being carried out.
  Record ReadRecord(int n) const;
  // Record n as it stands now, no part of the decision: to keep the fields
  // a write leaves alone (a helper that writes a whole decoded record back,
  // a derived value), or to settle against the record as it is at the
  // commit.
  Record ReadRecordToMerge(int n) const;
  // A real change of record n (inside a transaction: held until the
  // commit). Only a file that was empty when opened, or emptied by
  // Truncate, grows: writing beyond the end of a game's file throws
  // std::out_of_range, so a damaged record number never extends ktdata.dat.
  // Throws std::system_error, and StaleRecordError (nothing written).
  void WriteRecord(int n, const Record& r);
  // A derived write: record n brought up to the time from the record as it
  // stands now (read with ReadRecordToMerge). Neither checked nor raised.
  void WriteDerived(int n, const Record& r);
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

  // The bytes of records `first` to `last` as they stand (one read of the
  // file, with the commits the nodes' log holds for it; a transaction's
  // held writes are not in it), shorter at the end of the file.
  std::string ReadBytes(int first, int last) const;

  // Several programs write the file at once (callers on several nodes). A
  // decision (one command of a caller, or one option of a menu, across every
  // question it asks) keeps the version of each record as it was first read
  // for it. A real write of such a record, whose version moved since, throws
  // StaleRecordError with nothing of the action written.
  void CheckForOtherWriters(bool on) { decision_.TurnOn(on); }
  // Ends the decision: what was kept is forgotten, the next reads begin the
  // next decision.
  void BeginDecision() { decision_.Begin(); }

  // Other nodes watch this file: every commit bumps `mark` with the records
  // it is about to write (gamedata/change_mark.h), and raises the versions
  // of those it changes for real, kept in the same node lock file. With a
  // mark, commits go to the commit log the nodes share: a commit is
  // appended under the action lock, and made durable by MakeDurable once
  // the lock is let go.
  void SetChangeMark(ChangeMark mark);

  // At the start of every action (the action lock just taken): what the
  // other nodes committed since (the commit log's entries, or a journal
  // that a program killed in the middle of an action left).
  void SettleJournalLeftBehind();
  // Returns once every commit of this program is durable (with no lock
  // held, before any outcome of them is shown). Throws std::system_error.
  void MakeDurable();

  // Read-modify-write of a single number field (a real change).
  double GetNumber(int n, int offset) const;
  void SetNumber(int n, int offset, double value);

 private:
  void OpenWith(const std::string& path, bool create);
  void CloseFiles();
  void SettleJournal();
  // Commits `batch`, of which `real` were changed for real; `single`: one
  // write outside a transaction.
  void Commit(const RecordBatch& batch, const std::set<int>& real, bool single);

  std::optional<GameFolder> folder_;  // the folder of the file and its journal
  RecordFile file_;
  Journal journal_;
  bool growable_ = false;  // empty when opened (or emptied): a file being built
  // The open transaction: its depth, whether a part of it was abandoned,
  // what it writes and which of those are real changes.
  int depth_ = 0;
  bool abandoned_ = false;
  RecordBatch pending_;
  std::set<int> real_pending_;
  mutable DecisionCheck decision_;
  ChangeMark change_mark_;
  RecordVersions versions_;
  // Beside other nodes: the commit log, the records of its entries not yet
  // in the data file (read in place of the file's), and this program's last
  // entry not yet known durable (0: none).
  CommitLog log_;
  RecordBatch unapplied_;
  uint64_t undurable_ = 0;
  bool beside_callers_ = false;  // opened while callers' log was in use
};

// Flushes the journal of `data_name` in `folder`, when there is one.
void FlushJournalBeside(const GameFolder& folder, const std::string& data_name);

// One action's writes, all or nothing: Commit writes them together; leaving
// the scope without Commit (a refusal, an error, the end of the call)
// writes none of them.
class RecordTransaction {
 public:
  explicit RecordTransaction(DataFile& file);
  ~RecordTransaction();
  RecordTransaction(const RecordTransaction&) = delete;
  RecordTransaction& operator=(const RecordTransaction&) = delete;
  void Commit();

 private:
  DataFile& file_;
  bool done_ = false;
};

// Opens ktdata.dat in the current directory.
DataFile OpenDataFile();

}  // namespace kt
