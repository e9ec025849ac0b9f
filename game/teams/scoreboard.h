#pragma once
// The scoreboard bulletin: every living player's score from his ship, his
// possessions and his fighters in space; teams by their members' sums; the
// two computer factions. Shared by the game and the maintenance run.

#include <functional>
#include <string>
#include <vector>

#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/record_source.h"

namespace kt {

// Rebuilds the bulletin in `path` ("NUL" writes the file "kttemp") and stores
// each player's score in his record. `progress` is called four times while
// it works (after setting up, the player scores, the team sums, the sort).
// A player record whose values are too large to score (1E37 fighters) is
// damage: it is left out of the bulletin and its record is not written, and
// `damaged` is told its record number. Throws std::system_error when the
// bulletin cannot be written.
void WriteScoreboard(DataFile& file, const ConfigRecord& config, const std::string& path, Clock& clock,
                     const std::function<void()>& progress = {},
                     const std::function<void(int record)>& damaged = {});
// The same over any record source (the maintenance run's universe in memory).
void WriteScoreboard(RecordSource& records, const ConfigRecord& config, const std::string& path, Clock& clock,
                     const std::function<void()>& progress = {},
                     const std::function<void(int record)>& damaged = {});

// The bulletin's lines, each player's score stored in his record as
// WriteScoreboard does; the caller writes them (the maintenance run, with
// the other files of its run).
std::vector<std::string> ScoreboardLines(RecordSource& records, const ConfigRecord& config, Clock& clock,
                                         const std::function<void()>& progress = {},
                                         const std::function<void(int record)>& damaged = {});

// The sysop's notice of a player record left out as damaged.
std::string DamagedScoreNotice(int record);

// The file a scoreboard path names: "kttemp" for "NUL".
std::string ScoreboardFileName(const std::string& path);

}  // namespace kt
