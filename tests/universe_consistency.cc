/*
 * Turns the game's consistency faults into text lines and gtest failures. Each DataFile overload
 * wraps the file in ReadOnlyFileRecords and forwards to the RecordSource overload, so both paths
 * run the same check.
 */
#include "tests/universe_consistency.h"

#include <gtest/gtest.h>

#include "sysop/universe_check.h"

namespace kt::testing {

std::vector<std::string> UniverseInconsistencies(const RecordSource& data, const ConfigRecord& config,
                                                 const std::vector<int>* player_sectors) {
  std::vector<std::string> lines;
  // Each Fault becomes one line through its Line(); a universe with no faults gives an empty
  // vector.
  for (const Fault& f : ConsistencyFaults(data, config, player_sectors)) lines.push_back(f.Line());
  return lines;
}

std::vector<std::string> UniverseInconsistencies(const DataFile& data, const ConfigRecord& config,
                                                 const std::vector<int>* player_sectors) {
  return UniverseInconsistencies(ReadOnlyFileRecords(data), config, player_sectors);
}

void ExpectUniverseConsistent(const RecordSource& data, const ConfigRecord& config,
                              const std::vector<int>* player_sectors) {
  // There is one ADD_FAILURE per fault, so the test goes on and reports every fault instead of
  // stopping at the first.
  for (const std::string& fault : UniverseInconsistencies(data, config, player_sectors)) ADD_FAILURE() << fault;
}

void ExpectUniverseConsistent(const DataFile& data, const ConfigRecord& config, const std::vector<int>* player_sectors) {
  ExpectUniverseConsistent(ReadOnlyFileRecords(data), config, player_sectors);
}

}  // namespace kt::testing
