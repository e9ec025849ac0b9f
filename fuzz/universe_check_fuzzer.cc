// Damaged player, sector and team records under the sysop's check, mend
// plan and listings: every fault is a line, never a crash or undefined
// behaviour, whatever the stored numbers.
#include <algorithm>
#include <sstream>
#include <vector>

#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "sysop/game_snapshot.h"
#include "sysop/json_writer.h"
#include "sysop/mend.h"
#include "sysop/players_view.h"
#include "sysop/universe_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game's layout: 50 players, 1000 sectors, 300 ports, 75 planets.
  std::vector<kt::Record> records(1426);
  kt::ConfigRecord c;
  c.StartYear = 26;
  c.LastPlayerRec = 51, c.LastSectorRec = 1051, c.LastPortRec = 1351, c.LastPlanetRec = 1426;
  c.XannorHQ = 85;
  kt::EncodeConfig(c, records[0]);
  // The input fills the records from record 2 on: players, then sectors 1, 2, ...
  for (size_t at = 0, n = 1; at < size && n < records.size(); at += kt::kRecordSize, ++n)
    std::copy_n(data + at, std::min(size - at, static_cast<size_t>(kt::kRecordSize)), records[n].bytes.begin());
  const kt::GameSnapshot game = kt::GameSnapshot::FromRecords(std::move(records));
  const kt::ConfigRecord& stored = game.Stored();
  std::ostringstream out;
  for (const auto& faults : {kt::ConsistencyFaults(game, stored), kt::RecordValueFaults(game, stored),
                             kt::WarpFaults(game, stored)})
    for (const kt::Fault& f : faults) out << f.Line() << '\n';
  kt::PlanMend(game);
  kt::FixedClock clock;
  kt::JsonWriter json(out);
  json.BeginArray();
  for (const kt::PlayerRow& row : kt::PlayerRows(game, stored, clock)) kt::WritePlayerJson(json, row);
  json.EndArray();
  return 0;
}
