/*
 * Parses the nodes' decision log into real writes and refusals. It finds, for a refusal, the write
 * that caused it, and names a record's kind by the ranges in record 1.
 */
#include "tests/decision_log_check.h"

#include <fstream>
#include <sstream>

namespace kt::testing {

DecisionLog ReadDecisionLog(const std::string& path) {
  DecisionLog log;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "write") {
      RealWrite w;
      // A line whose fields fail to parse is dropped, as is any line of another kind.
      if (fields >> w.record >> w.version >> w.pid) log.writes.push_back(w);
    } else if (kind == "refuse") {
      Refusal r;
      if (fields >> r.record >> r.kept >> r.found >> r.pid) log.refusals.push_back(r);
    }
  }
  return log;
}

std::optional<RealWrite> CauseOf(const DecisionLog& log, const Refusal& refusal) {
  // The cause must be another process's write of the same record, with a version after the one
  // kept and no later than the one found; the first match in log order wins.
  for (const RealWrite& w : log.writes)
    if (w.record == refusal.record && w.pid != refusal.pid && w.version > refusal.kept && w.version <= refusal.found)
      return w;
  return std::nullopt;
}

std::string RecordKind(const ConfigRecord& config, int record) {
  // Records up to 1 are settings; then player, sector and port ranges follow in file order, and
  // anything past the last port is a planet.
  if (record <= 1) return "settings";
  if (record <= config.LastPlayerRecord()) return "ship";
  if (record <= config.LastSectorRecord()) return "sector";
  if (record <= config.LastPortRecord()) return "port";
  return "planet";
}

}  // namespace kt::testing
