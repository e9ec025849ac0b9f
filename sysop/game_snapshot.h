#pragma once
// One consistent reading of a game folder for the sysop's read-only commands:
// ktdata.dat and its journal read whole, again and again until two readings
// agree, so a call that writes meanwhile is seen before or after its action,
// never half way. A complete journal left behind is applied in memory, as
// the next program to open the game would; nothing is written.

#include <optional>
#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/record_source.h"

namespace kt {

// The journal beside ktdata.dat as it was found.
struct JournalFound {
  long long Bytes = 0;  // 0: none or empty
  bool Complete = false;
  int Records = 0;  // records of a complete journal
};

class GameSnapshot : public RecordSource {
 public:
  // Reads the game in the current directory. nullopt (with the reason in
  // `error`) when there is no ktdata.dat or it cannot be read.
  static std::optional<GameSnapshot> Read(std::string& error);
  // A snapshot of given records (tests, and the records a command changes).
  static GameSnapshot FromRecords(std::vector<Record> records);

  Record ReadRecord(int n) const override;
  // Read-only: throws std::logic_error.
  void WriteRecord(int n, const Record& r) override;

  int RecordCount() const { return static_cast<int>(records_.size()); }
  long long DataBytes() const { return data_bytes_; }
  const JournalFound& Journal() const { return journal_; }
  // Record 1 as stored, without any program's corrections.
  const ConfigRecord& Stored() const { return stored_; }

 private:
  std::vector<Record> records_;
  long long data_bytes_ = 0;
  JournalFound journal_;
  ConfigRecord stored_;
};

// The whole contents of a file; nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path);

}  // namespace kt
