#pragma once
// The load test's reading of the nodes' decision log (gamedata/decision_log.h):
// the real writes and the refusals, and for a refusal the real write behind it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/config.h"

namespace kt::testing {

struct RealWrite {
  int record = 0;
  uint64_t version = 0;
  long pid = 0;
};

struct Refusal {
  int record = 0;
  uint64_t kept = 0;   // the version the decision read
  uint64_t found = 0;  // the version at the refused write
  long pid = 0;
};

struct DecisionLog {
  std::vector<RealWrite> writes;
  std::vector<Refusal> refusals;
};

DecisionLog ReadDecisionLog(const std::string& path);

// Another node's real write of the refused record that raised its version
// after the decision read it; nullopt when there is none.
std::optional<RealWrite> CauseOf(const DecisionLog& log, const Refusal& refusal);

// "ship", "sector", "port", "planet" or "settings" for a record number.
std::string RecordKind(const ConfigRecord& config, int record);

}  // namespace kt::testing
