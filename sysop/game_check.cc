/*
 * Checks a game snapshot and reports each fault as a file name with one line of text. CheckGame
 * looks first at the data file's shape (a partial last record, a record count unlike what record 1
 * names, a journal beside it), then the folder and any leftover file set, then the records. Record
 * values and warps are checked only when the file holds every record that record 1 names.
 * UncheckableGame tells whether record 1 gives bounds that a check can use at all.
 */
#include "sysop/game_check.h"

#include "gamedata/data_file.h"
#include "gamedata/data_file_check.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_folder.h"
#include "gamedata/game_lock.h"
#include "gamedata/text_file.h"
#include "gamedata/records.h"
#include "sysop/folder_faults.h"

namespace kt {

namespace {

// More player records than this are no game's: a damaged record 1.
constexpr int kMostPlayerRecords = 32767;

}  // namespace

std::vector<std::string> LeftoverFiles() {
  std::vector<std::string> found;
  // An empty manifest counts as settled; only one holding bytes is reported.
  if (std::optional<std::string> manifest = FindFileIgnoringCase(kFileSetManifestName))
    if (std::optional<std::string> bytes = ReadFileBytes(*manifest); bytes && !bytes->empty())
      found.push_back(kFileSetManifestName);
  // Each game file is tried with each of the three suffixes, names matched without regard to case.
  for (const char* name : kGameFiles)
    for (const char* suffix : {kFileSetSuffix, kAppendSuffix, kReplaceSuffix})
      if (FindFileIgnoringCase(std::string(name) + suffix)) found.push_back(std::string(name) + suffix);
  return found;
}

std::optional<std::string> UncheckableGame(const GameSnapshot& game) {
  // Fewer bytes than one record means even record 1 is missing, so no bounds can be read.
  if (game.DataBytes() < kRecordSize)
    return std::string(kDataFileName) + " holds " + std::to_string(game.DataBytes()) +
           " bytes, not even record 1 (run KT-INIT first)";
  const Record first = game.ReadRecord(1);
  const ConfigRecord& c = game.Stored();
  // A player bound above kMostPlayerRecords is taken as a damaged record 1 even when the other
  // bounds fit the layout.
  if (!BoundsFitLayout(first) || c.LastPlayerRecord() > kMostPlayerRecords)
    return "record 1 of " + std::string(kDataFileName) + " gives the record bounds " + std::to_string(c.LastPlayerRecord()) +
           ", " + std::to_string(c.LastSectorRecord()) + ", " + std::to_string(c.LastPortRecord()) + ", " +
           std::to_string(c.LastPlanetRecord()) + ", not a universe of 1000 sectors, 300 ports and 75 planets";
  return std::nullopt;
}

std::vector<Fault> CheckGame(const GameSnapshot& game) {
  std::vector<Fault> faults;
  const ConfigRecord& c = game.Stored();
  const std::string data = kDataFileName;
  // Example: with 10 whole records and 5 bytes more, partial is 5 and the fault names record 11.
  if (const long long partial = game.DataBytes() % kRecordSize; partial != 0)
    faults.push_back({data, "ends inside record " + std::to_string(game.RecordCount() + 1) + ": " +
                                std::to_string(game.DataBytes()) + " bytes, " + std::to_string(partial) +
                                " after the last whole record"});
  // The note on unchecked values is added only when records are missing, matching the skip of
  // value and warp checks below.
  if (game.RecordCount() != c.LastPlanetRecord())
    faults.push_back({data, "holds " + std::to_string(game.RecordCount()) + " whole records but record 1 names " +
                                std::to_string(c.LastPlanetRecord()) +
                                (game.RecordCount() < c.LastPlanetRecord() ? " (values and warps not checked)" : "")});
  const JournalFound& j = game.Journal();
  if (j.Bytes > 0) {
    const std::string journal = JournalPath(kDataFileName);
    // The snapshot has already applied a complete journal, so the checks below see the records as
    // settled; an incomplete one was left unapplied.
    if (j.Complete)
      faults.push_back({journal, "holds a finished action of " + std::to_string(j.Records) +
                                     " records not yet settled into " + data + " (checked here as settled)"});
    else
      faults.push_back({journal, "holds " + std::to_string(j.Bytes) +
                                     " bytes of an unfinished action that never reached " + data + " (to be dropped)"});
  }
  for (const Fault& f : FolderFaults()) faults.push_back(f);
  // A manifest every program refuses is named above as such.
  const bool refused = FileSetRefusal(".").has_value();
  for (const std::string& file : LeftoverFiles())
    if (!(refused && file == kFileSetManifestName))
      faults.push_back({file, file == kFileSetManifestName
                                ? "holds a set of files a killed program committed but did not put in place "
                                  "(checked here as the files stand)"
                                : "is left behind by a program cut short before it put its files in place"});

  // In a file cut short the missing records read as zeros: their values and
  // warps would only repeat the cut, so only what the records must keep
  // among themselves and the side files are checked then.
  const bool whole = game.RecordCount() >= c.LastPlanetRecord();
  // Consistency and side-file checks run even on a cut file; only value and warp checks need every
  // record.
  std::vector<std::vector<Fault>> parts = {ConsistencyFaults(game, c)};
  if (whole) parts.push_back(RecordValueFaults(game, c)), parts.push_back(WarpFaults(game, c));
  parts.push_back(SideFileFaults(game, c));
  for (const std::vector<Fault>& part : parts) faults.insert(faults.end(), part.begin(), part.end());
  return faults;
}

}  // namespace kt
