/*
 * Builds one in-memory reading of ktdata.dat with its journal applied. Read takes the journal, the
 * data, the journal and the data again, and keeps a reading once both pairs agree, sleeping
 * between tries up to kReadings times and otherwise keeping the last reading. The data is split
 * into whole records; trailing bytes count only in DataBytes. A journal, a commit log or one
 * action's journal, is laid over the records when every record it holds lies inside the file, and
 * record 1 is decoded afterwards, so Stored reflects the journal.
 */
#include "sysop/game_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "gamedata/commit_log.h"
#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/game_folder.h"

namespace kt {

namespace {

// Readings taken before the snapshot settles for the last one; a writer
// holds the file only for the moments of one action's writes.
constexpr int kReadings = 200;
constexpr auto kBetweenReadings = std::chrono::milliseconds(10);

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path) {
  try {
    return ReadFileAt(path);
  } catch (const std::system_error& e) {
    // errno carries the failure's code out, so Read can tell a link (ELOOP) from other failures.
    errno = e.code().value();
    return std::nullopt;
  }
}

std::optional<GameSnapshot> GameSnapshot::Read(std::string& error) {
  const std::optional<std::string> found = FindFileIgnoringCase(kDataFileName);
  if (!found) {
    error = std::string("there is no ") + kDataFileName + " in this folder (run KT-INIT first)";
    return std::nullopt;
  }
  const std::string journal_path = GameFilePath(JournalPath(kDataFileName));
  std::optional<std::string> data, journal;
  // Example: at 10 ms a pause, 200 readings wait about two seconds at most before the last reading
  // is kept.
  for (int reading = 0; reading < kReadings; ++reading) {
    std::optional<std::string> journal_before = ReadFileBytes(journal_path);
    data = ReadFileBytes(*found);
    journal = ReadFileBytes(journal_path);
    std::optional<std::string> data_again = ReadFileBytes(*found);
    // A data file that cannot be read ends the loop at once; the reason is reported below.
    if (!data) break;
    if (journal_before == journal && data == data_again) break;
    std::this_thread::sleep_for(kBetweenReadings);
  }
  if (!data) {
    error = errno == ELOOP ? NotAPlainFileError(*found).what() : "cannot read " + *found + ": " + std::strerror(errno);
    return std::nullopt;
  }
  GameSnapshot snap;
  snap.data_bytes_ = static_cast<long long>(data->size());
  const size_t whole = data->size() / kRecordSize;
  snap.records_.resize(whole);
  for (size_t i = 0; i < whole; ++i)
    std::memcpy(snap.records_[i].bytes.data(), data->data() + i * kRecordSize, kRecordSize);
  if (journal && !journal->empty()) {
    snap.journal_.Bytes = static_cast<long long>(journal->size());
    const std::vector<uint8_t> bytes(journal->begin(), journal->end());
    // The callers' commit log, or the journal of one action.
    const std::map<int, Record> held = IsCommitLogBytes(bytes) ? CommitLogRecords(bytes) : DecodeJournal(bytes);
    // An empty decode, or any record number past the whole records, leaves the journal unapplied
    // with Complete false, so the check reports it as unfinished.
    bool fits = !held.empty();
    for (const auto& [n, r] : held) fits = fits && n <= static_cast<int>(whole);
    if (fits) {
      snap.journal_.Complete = true;
      snap.journal_.Records = static_cast<int>(held.size());
      // Record numbers count from 1, so record n sits at index n - 1.
      for (const auto& [n, r] : held) snap.records_[static_cast<size_t>(n) - 1] = r;
    }
  }
  snap.stored_ = DecodeConfig(snap.ReadRecord(1));
  return snap;
}

GameSnapshot GameSnapshot::FromRecords(std::vector<Record> records) {
  GameSnapshot snap;
  snap.data_bytes_ = static_cast<long long>(records.size()) * kRecordSize;
  snap.records_ = std::move(records);
  snap.stored_ = DecodeConfig(snap.ReadRecord(1));
  return snap;
}

Record GameSnapshot::ReadRecord(int n) const {
  // Numbers outside 1 to RecordCount give a default Record instead of reading past the vector.
  if (n < 1 || n > RecordCount()) return Record{};
  return records_[static_cast<size_t>(n) - 1];
}

void GameSnapshot::WriteRecord(int, const Record&) {
  throw std::logic_error("a snapshot of the game is read-only");
}

}  // namespace kt
