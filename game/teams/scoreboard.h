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

// The scoreboard's reckoning of a universe, without writing anything.
struct Standings {
  std::vector<double> RecordScore;  // by player record: his score (0 free, dead or damaged)
  // Sorted, from index 2: scores and player records highest first, equal
  // scores in record order, -1 for a free or damaged record.
  std::vector<double> Score;
  std::vector<int> List;
  std::vector<int> Damaged;      // player records too large to score
  // Sorted, from index 1: team sums and team numbers.
  std::vector<double> TeamScore;
  std::vector<int> TeamList;
  double BestPlayer = 0, BestTeam = 0;
  double XannorTotal = 0, MercenaryTotal = 0;  // 100 per fighter in space

  // Every player record in use, in the scoreboard's order.
  std::vector<int> RankedPlayers() const;
};
Standings ComputeStandings(const RecordSource& records, const ConfigRecord& config,
                           const std::function<void()>& progress = {},
                           const std::function<void(int record)>& damaged = {});

// One line of the players' table, in rank order.
struct PlayerRanking {
  int Rank = 0;
  double Percent = 0;  // of the best player's score
  double Score = 0;
  double Team = 0;     // team number, 0 = none
  double PortsOwned = 0;
  std::string Name;    // the first 28 characters of the name field, as stored
};

// One line of the teams' table, in rank order.
struct TeamRanking {
  int Rank = 0;
  double Percent = 0;  // of the best team's score
  double Score = 0;
  int Team = 0;
  std::string Name;    // the first 36 characters of the team's name field, as stored
};

// What the bulletin shows: the players, the teams and the two factions.
struct Rankings {
  std::vector<PlayerRanking> Players;
  std::vector<TeamRanking> Teams;
  double XannorTotal = 0, XannorPercent = 0;
  double MercenaryTotal = 0, MercenaryPercent = 0;
};

// The players' and teams' rows of `standings`, names read from `records`.
Rankings RankPlayersAndTeams(const RecordSource& records, const ConfigRecord& config, const Standings& standings);
// Scores every player and ranks players and teams, writing nothing.
Rankings RankPlayersAndTeams(const RecordSource& records, const ConfigRecord& config);

// The bulletin's lines for `rankings`, stamped with the date and time.
std::vector<std::string> ScoreboardLines(const Rankings& rankings, const Date& date, double seconds_since_midnight);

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

}  // namespace kt
