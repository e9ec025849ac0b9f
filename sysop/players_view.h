#pragma once
// The players as the sysop's listings show them: each record in use with
// his caller's name, state, planets and current score, in the scoreboard's
// order.

#include <string>
#include <vector>

#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/record_source.h"
#include "gamedata/records.h"
#include "sysop/json_writer.h"

namespace kt {

struct PlayerRow {
  int Record = 0;
  PlayerRecord P;
  std::string Caller;    // real first and last name from the alias file; "" when none
  std::string State;     // "alive", "killed by the Xannor", ...
  std::string LastCall;  // the date of the last call
  int Planets = 0;       // planets owned
  double Score = 0;      // the scoreboard's score now
  int Rank = 0;          // place on the scoreboard, from 1
};

// Every player record in use, ranked as the scoreboard ranks them (records
// too damaged to score last).
std::vector<PlayerRow> PlayerRows(const RecordSource& data, const ConfigRecord& config, Clock& clock);
PlayerRow PlayerRowOf(const RecordSource& data, const ConfigRecord& config, Clock& clock, int record);

// One player as a JSON object: every field by its name, and the row's extras.
void WritePlayerJson(JsonWriter& w, const PlayerRow& row);

}  // namespace kt
