/*
 * Builds the sysop's player rows. ComputeStandings gives the ranking, and each record is decoded
 * and joined with its caller's real name from the alias list, its killer text, its last-call date
 * and its planet count. WritePlayerJson turns a row into a JSON object with every PlayerFields
 * entry by name.
 */
#include "sysop/players_view.h"

#include "game/teams/scoreboard.h"
#include "gamedata/record.h"
#include "gamedata/text.h"
#include "sysop/game_view.h"
#include "sysop/player_fields.h"

namespace kt {

std::vector<PlayerRow> PlayerRows(const RecordSource& data, const ConfigRecord& config, Clock&) {
  const Standings standings = ComputeStandings(data, config);
  const std::map<std::string, AliasEntry> callers = CallersByAlias();
  std::vector<PlayerRow> rows;
  // Records too damaged to score come last, with no score.
  std::vector<int> order = standings.RankedPlayers();
  // Damaged records follow the ranked ones and are ranked on, so Rank is each row's position in
  // this combined list.
  order.insert(order.end(), standings.Damaged.begin(), standings.Damaged.end());
  for (int r : order) {
    const Record rec = data.ReadRecord(r);
    PlayerRow row;
    row.Record = r;
    row.P = DecodePlayer(rec);
    if (auto it = callers.find(row.P.Alias); it != callers.end())
      row.Caller = it->second.RealFirst + " " + it->second.RealLast;
    row.State = KillerText(data, config, row.P.KilledBy);
    row.LastCall = DayText(config.BaseYear(), row.P.LastCallDay);
    row.Planets = PlanetsOwned(data, config, r);
    row.Score = standings.RecordScore[static_cast<size_t>(r)];
    row.Rank = static_cast<int>(rows.size()) + 1;
    rows.push_back(row);
  }
  return rows;
}

PlayerRow PlayerRowOf(const RecordSource& data, const ConfigRecord& config, Clock& clock, int record) {
  // Builds and scores every row just to find one, so each call costs a full scoreboard pass. A
  // record missing from the list gets a row with no caller, score 0 and rank 0.
  for (const PlayerRow& row : PlayerRows(data, config, clock))
    if (row.Record == record) return row;
  PlayerRow row;  // a damaged record the scoreboard leaves out
  row.Record = record;
  row.P = DecodePlayer(data.ReadRecord(record));
  row.State = KillerText(data, config, row.P.KilledBy);
  row.LastCall = DayText(config.BaseYear(), row.P.LastCallDay);
  row.Planets = PlanetsOwned(data, config, record);
  return row;
}

void WritePlayerJson(JsonWriter& w, const PlayerRow& row) {
  w.BeginObject();
  w.Field("record", static_cast<double>(row.Record));
  w.Field("alias", ShownName(row.P.Alias));
  w.Key("caller");
  if (row.Caller.empty()) w.Null();
  else w.String(row.Caller);
  w.Field("state", row.State);
  w.Field("alive", row.P.KilledBy == 0);
  w.Field("planets", static_cast<double>(row.Planets));
  w.Field("rank", static_cast<double>(row.Rank));
  w.Field("score-now", row.Score);
  // The fields are read back from a freshly encoded record, so each value comes out through the
  // same offset that check and set use.
  Record rec;
  EncodePlayer(row.P, rec);
  for (const PlayerField& f : PlayerFields()) w.Field(f.Name, GetNumber(rec, f.Offset));
  w.EndObject();
}

}  // namespace kt
