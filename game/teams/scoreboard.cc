/*
 * Scores every player record and ranks players and teams for the scoreboard bulletin.
 * ComputeStandings reads each player record and sector, adds 100 per fighter in space to its owner
 * or to a faction total, drops records too large to score, sorts players and teams and finds the
 * best of each. RankPlayersAndTeams turns the Standings into rows with percentages and names, and
 * ScoreboardLines formats them. The writing paths first store each scored player's score back into
 * his record; the DataFile form does so inside one transaction.
 */
#include "game/teams/scoreboard.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/print_using.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

constexpr int kTeams = team_field::kTeamCount;

// The weighted ship value, formed in single precision in a fixed order.
double ShipScore(const PlayerRecord& p) {
  // Summing in float in this order fixes the rounding. A value too large for float becomes
  // infinity: 1E37 fighters times 100 overflows, and the record is later treated as damaged.
  float s = static_cast<float>(p.Shields) * 200.0f;
  s += static_cast<float>(p.Fighters) * 100.0f;
  s += static_cast<float>(p.Holds) * 500.0f;
  s += static_cast<float>(p.Cargo[kOre]) * 20.0f;
  s += static_cast<float>(p.Cargo[kOrganics]) * 30.0f;
  s += static_cast<float>(p.Cargo[kEquipment]) * 40.0f;
  s += static_cast<float>(p.PortsOwned) * 50000.0f;
  s += static_cast<float>(p.SensorRobots) * 1000.0f;
  s += static_cast<float>(p.Missiles) * 100000.0f;
  s += static_cast<float>(p.GroundForces) * 1500.0f;
  s += static_cast<float>(p.Mines) * 35000.0f;
  s += static_cast<float>(p.Credits);
  return s;
}

// A share of the best score in percent; nothing to compare with gives 0.
double Percent(double value, double best) { return best != 0 ? value / best * 100.0 : 0.0; }

}  // namespace

std::string DamagedScoreNotice(int record) {
  return "Player record" + NumberText(record) + " of ktdata.dat is damaged (a value too large to score); it is left "
         "out of the scoreboard.";
}

void WriteScoreboard(DataFile& file, const ConfigRecord& config, const std::string& path, Clock& clock,
                     const std::function<void()>& progress, const std::function<void(int)>& damaged) {
  // Every player's score is written in one transaction; a damaged record is
  // reported once it is committed. Scores are derived: no part of the
  // caller's decision, and no reason to refuse another node's.
  struct ScoreRecords : RecordSource {
    DataFile& file;
    explicit ScoreRecords(DataFile& f) : file(f) {}
    // Reads go through ReadRecordToMerge and writes through WriteDerived, so the generic
    // scoreboard code runs against the live data file.
    Record ReadRecord(int n) const override { return file.ReadRecordToMerge(n); }
    void WriteRecord(int n, const Record& r) override { file.WriteDerived(n, r); }
  } records(file);
  std::vector<int> left_out;
  RecordTransaction scores(file);
  WriteScoreboard(records, config, path, clock, progress, [&left_out](int r) { left_out.push_back(r); });
  scores.Commit();
  // `left_out` collects damaged records during the transaction. `damaged` is called only once
  // Commit has returned; if Commit throws, it is not called.
  if (damaged)
    for (int r : left_out) damaged(r);
}

Standings ComputeStandings(const RecordSource& file, const ConfigRecord& config,
                           const std::function<void()>& progress, const std::function<void(int)>& damaged) {
  auto mark = [&] {
    if (progress) progress();
  };
  Standings st;
  const int last = config.LastPlayerRecord();
  // Indexed by record number 2..last; entry last + 1 is the end mark.
  std::vector<double>& score = st.Score;
  std::vector<int>& list = st.List;
  // Size is last + 2, so index last + 1 always exists as the end mark: score 0, List -1. max keeps
  // this at least 3 when there are no player records.
  score.assign(static_cast<size_t>(std::max(last, 1)) + 2, 0.0);
  list.assign(score.size(), -1);
  std::vector<double>& team_score = st.TeamScore;
  std::vector<int>& team_list = st.TeamList;
  team_score.assign(kTeams + 1, 0.0);
  team_list.assign(kTeams + 1, 0);
  // TeamList starts as 1..50 and is permuted along with TeamScore when sorted.
  for (int t = 1; t <= kTeams; ++t) team_list[static_cast<size_t>(t)] = t;
  double best_player = 0, best_team = 0;
  float xannor_total = 0, mercenary_total = 0;
  mark();

  std::vector<double> team_of(score.size(), 0.0);
  for (int r = 2; r <= last; ++r) {
    const PlayerRecord p = DecodePlayerNumbers(file.ReadRecord(r));  // no name: thousands are scored
    team_of[static_cast<size_t>(r)] = p.Team;
    list[static_cast<size_t>(r)] = r;
    // A record with an empty name is free and gets -1. A dead player (KilledBy set) keeps his
    // place in List with score 0.
    if (p.NameLength == 0) {
      list[static_cast<size_t>(r)] = -1;
    } else if (p.KilledBy == 0) {
      score[static_cast<size_t>(r)] = ShipScore(p);
    }
  }
  // A score that cannot be stored comes from a damaged record: left out.
  auto storable = [](double v) { return std::isfinite(v) && std::fabs(v) < std::ldexp(1.0, 127); };
  for (int s = 1; s <= config.Sectors(); ++s) {
    SectorRecord sector = DecodeSector(file.ReadRecord(config.SectorRecord(s)));
    float v = static_cast<float>(sector.Fighters) * 100.0f;
    // A sector whose fighter value overflows float is skipped entirely; it marks no record
    // damaged.
    if (v == 0 || !storable(v)) continue;
    int owner = ClampedInt(sector.FighterOwner, Rounding::kHalfEven);
    // Owner -1 feeds the Xannor total, -2 the Mercenaries, and 2..last a player's score. Other
    // owners, record 1 included, count nowhere.
    if (owner == -1) xannor_total += v;
    else if (owner == -2) mercenary_total += v;
    else if (owner > 1 && owner <= last) score[static_cast<size_t>(owner)] += v;
  }
  mark();

  for (int r = 2; r <= last; ++r) {
    // Fighters may have been added to a free record's score, so this check covers every record in
    // range, in use or not.
    if (!storable(score[static_cast<size_t>(r)])) {
      score[static_cast<size_t>(r)] = 0;
      list[static_cast<size_t>(r)] = -1;
      st.Damaged.push_back(r);
      if (damaged) damaged(r);
      continue;
    }
    int team = ClampedInt(team_of[static_cast<size_t>(r)], Rounding::kHalfEven);
    if (team >= 1 && team <= kTeams) team_score[static_cast<size_t>(team)] += score[static_cast<size_t>(r)];
  }
  // Copied before the sort, so RecordScore stays indexed by record number for writing back.
  st.RecordScore = score;
  mark();

  // The higher scores first; equal scores keep their record order.
  if (last >= 2) {
    std::vector<std::pair<double, int>> ranked;
    for (int r = 2; r <= last; ++r) ranked.emplace_back(score[static_cast<size_t>(r)], list[static_cast<size_t>(r)]);
    // stable_sort keeps record order among equal scores. The sorted pairs go back into indices
    // 2..last, and the end mark at last + 1 is left untouched.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int r = 2; r <= last; ++r)
      std::tie(score[static_cast<size_t>(r)], list[static_cast<size_t>(r)]) = ranked[static_cast<size_t>(r) - 2];
    // The best one, when above nothing; not a faction's total.
    if (score[2] > best_player) best_player = score[2];
  }
  for (int a = 1; a <= kTeams; ++a) {
    for (int b = 1; b <= kTeams; ++b) {
      // This exchange pass over all pairs (a, b) sorts descending. For example, scores 1, 3, 2
      // become 3, 1, 2 at a = 2, then 3, 2, 1 at a = 3. The values are only permuted, so best_team
      // ends as the largest sum.
      if (team_score[static_cast<size_t>(b)] < team_score[static_cast<size_t>(a)]) {
        std::swap(team_score[static_cast<size_t>(a)], team_score[static_cast<size_t>(b)]);
        std::swap(team_list[static_cast<size_t>(a)], team_list[static_cast<size_t>(b)]);
      }
      if (team_score[static_cast<size_t>(b)] > best_team) best_team = team_score[static_cast<size_t>(b)];
    }
  }
  mark();
  // With no player above 0, the percentages are measured against the larger faction: Xannor 500
  // and Mercenaries 300 give a best of 500, making the Xannor 100%.
  if (best_player == 0) best_player = mercenary_total > xannor_total ? mercenary_total : xannor_total;
  st.BestPlayer = best_player;
  st.BestTeam = best_team;
  st.XannorTotal = xannor_total;
  st.MercenaryTotal = mercenary_total;
  return st;
}

std::vector<int> Standings::RankedPlayers() const {
  std::vector<int> ranked;
  // Starts at index 2 and drops every -1, the end mark included.
  for (size_t i = 2; i < List.size(); ++i)
    if (List[i] != -1) ranked.push_back(List[i]);
  return ranked;
}

void WriteScoreboard(RecordSource& file, const ConfigRecord& config, const std::string& path, Clock& clock,
                     const std::function<void()>& progress, const std::function<void(int)>& damaged) {
  // ScoreboardLines stores the scores in the records before the bulletin file is written.
  WriteLines(ScoreboardFileName(path), ScoreboardLines(file, config, clock, progress, damaged));
}

std::vector<std::string> ScoreboardLines(RecordSource& file, const ConfigRecord& config, Clock& clock,
                                         const std::function<void()>& progress,
                                         const std::function<void(int)>& damaged) {
  const Standings st = ComputeStandings(file, config, progress, damaged);
  // Each scored player's record keeps his score; a damaged one is left as it is.
  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    // The Damaged list is searched once per record, so damaged records keep their stored values.
    // Free and dead records are written with a score of 0.
    if (std::find(st.Damaged.begin(), st.Damaged.end(), r) != st.Damaged.end()) continue;
    Record rec = file.ReadRecord(r);
    SetNumber(rec, player_field::kScore, st.RecordScore[static_cast<size_t>(r)]);
    file.WriteRecord(r, rec);
  }
  return ScoreboardLines(RankPlayersAndTeams(file, config, st), clock.Today(), clock.SecondsSinceMidnight());
}

Rankings RankPlayersAndTeams(const RecordSource& file, const ConfigRecord& config) {
  return RankPlayersAndTeams(file, config, ComputeStandings(file, config));
}

Rankings RankPlayersAndTeams(const RecordSource& file, const ConfigRecord& config, const Standings& st) {
  const int last = config.LastPlayerRecord();
  Rankings out;
  out.Players.reserve(static_cast<size_t>(std::max(last - 1, 0)));
  // Rows stop at the first -1 in List, or at the end mark at last + 1. Index 2 becomes rank 1.
  for (int i = 2; i <= last + 1 && st.List[static_cast<size_t>(i)] != -1; ++i) {
    Record rec = file.ReadRecord(st.List[static_cast<size_t>(i)]);
    double s = st.Score[static_cast<size_t>(i)];
    out.Players.push_back({i - 1, Percent(s, st.BestPlayer), s, GetNumber(rec, player_field::kTeam),
                           GetNumber(rec, player_field::kPortsOwned), GetText(rec, 28)});
  }
  for (int k = 1; k <= kTeams; ++k) {
    double s = st.TeamScore[static_cast<size_t>(k)];
    // Teams without a positive sum get no row. Since the sums are sorted descending, ranks 1..k
    // stay consecutive.
    if (!(s > 0)) continue;
    int team = st.TeamList[static_cast<size_t>(k)];
    Record rec = file.ReadRecord(config.SectorRecord(team));
    out.Teams.push_back({k, Percent(s, st.BestTeam), s, team, GetText(rec, 36)});
  }
  out.XannorTotal = st.XannorTotal;
  // The faction percentages use the best player's score, so they can pass 100%: a total of
  // 3,000,000 against a best of 1,500,000 gives 200%. The Xannor field has room for four integer
  // digits.
  out.XannorPercent = Percent(st.XannorTotal, st.BestPlayer);
  out.MercenaryTotal = st.MercenaryTotal;
  out.MercenaryPercent = Percent(st.MercenaryTotal, st.BestPlayer);
  return out;
}

std::vector<std::string> ScoreboardLines(const Rankings& rankings, const Date& date, double seconds_since_midnight) {
  std::vector<std::string> lines = {
      "",
      "K o r v e x   T r a d e r   S c o r e b o a r d",
      "",
      "Last updated at: " + DateText(date) + " " + TimeText(seconds_since_midnight),
      "",
      "Rank  Rank%        Score        Team   Ports   Player",
      "==== ======= ================= ====== ======= ================================",
  };
  // A line per player: the template is read once.
  static const UsingFormat kPlayerLine("###  ###.##%  ###,###,###,###   \\    \\ ####    &");
  // The extra 16 leaves room for the fixed team and faction lines that follow.
  lines.reserve(lines.size() + rankings.Players.size() + rankings.Teams.size() + 16);
  for (const PlayerRanking& p : rankings.Players) {
    std::string team_text = p.Team != 0 ? " " + NumberText(p.Team) : "None";
    lines.push_back(kPlayerLine.Fill({static_cast<double>(p.Rank), p.Percent, p.Score, team_text, p.PortsOwned, p.Name}));
  }
  lines.insert(lines.end(), {"", "T e a m   R a n k i n g s", "",
                             "Rank  Rank%        Score        Team   Team Name",
                             "==== ======= ================= ====== ========================================"});
  for (const TeamRanking& t : rankings.Teams)
    lines.push_back(PrintUsing("###  ###.##%  ###,###,###,###   ###    &",
                               {static_cast<double>(t.Rank), t.Percent, t.Score, static_cast<double>(t.Team), t.Name}));
  lines.insert(lines.end(), {"", "N o n  -  H u m a n   P l a y e r s", "",
                             "    The Xannor       Rank%     The Mercenaries   Rank%",
                             "================== =========  ================= ======="});
  lines.push_back(PrintUsing("  ###,###,###,###  ####.##%    ###,###,###,###  ###.##%",
                             {rankings.XannorTotal, rankings.XannorPercent, rankings.MercenaryTotal,
                              rankings.MercenaryPercent}));
  lines.push_back("");
  return lines;
}

}  // namespace kt
