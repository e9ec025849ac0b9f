/*
 * Checks an open data file before any use and returns the first problem as one line, or nullopt
 * when it fits. The length must be a positive whole number of records. Record 1's four bounds must
 * be whole and leave at least one player record, followed by the fixed sector, port and planet
 * blocks. The start year must be a whole number from 0 to 99, and the record count must equal the
 * last planet record.
 */
#include "gamedata/data_file_check.h"

#include <cmath>

#include "gamedata/fields.h"
#include "gamedata/text.h"

namespace kt {

namespace {

// This rejects NaN and infinity as well as fractions, so the bounds can then be compared as record
// numbers.
bool IsWhole(double v) { return std::isfinite(v) && v == std::floor(v); }

}  // namespace

std::optional<std::string> CheckDataFile(const DataFile& file) {
  const std::string what = std::string(kDataFileName) + " is damaged: ";
  const long long bytes = file.ByteLength();
  if (bytes == 0) return what + "it is empty. Nothing was changed.";
  if (bytes % kRecordSize != 0)
    return what + "its length of " + std::to_string(bytes) + " bytes is not a whole number of records. Nothing was changed.";
  const Record config = file.ReadRecord(1);
  using namespace config_field;
  const double players = GetNumber(config, kLastPlayerRec);
  const double sectors = GetNumber(config, kLastSectorRec);
  const double ports = GetNumber(config, kLastPortRec);
  const double planets = GetNumber(config, kLastPlanetRec);
  const bool fits = IsWhole(players) && IsWhole(sectors) && IsWhole(ports) && IsWhole(planets) && players >= 2 &&
                    sectors - players == kLayoutSectors && ports - sectors == kLayoutPorts &&
                    planets - ports == kLayoutPlanets;
  if (!fits)
    return what + "record 1 gives the record bounds" + NumberText(players) + "," + NumberText(sectors) + "," +
           NumberText(ports) + "," + NumberText(planets) + ", not a universe of 1000 sectors, 300 ports and 75 planets. Nothing was changed.";
  // The base year of every day count: two digits, as the initialisation
  // programs and the editor write it.
  const double start_year = GetNumber(config, kStartYear);
  if (!IsWhole(start_year) || start_year < 0 || start_year > kLastStartYear)
    return what + "record 1 gives the start year" + NumberText(start_year) +
           ", not a two-digit year. Nothing was changed.";
  // Records are numbered from 1, so the count equals the last planet record. For example, with
  // players 2 the bounds must be 2, 1002, 1302 and 1377, and the file must hold exactly 1377
  // records.
  if (static_cast<double>(bytes / kRecordSize) != planets)
    return what + "record 1 names" + NumberText(planets) + " records but the file holds" +
           NumberText(static_cast<double>(bytes / kRecordSize)) + ". Nothing was changed.";
  return std::nullopt;
}

}  // namespace kt
