/*
 * Builds a fresh game data file in the current directory for the KTCONFIG tests. Record 1 holds
 * the settings, and the records after it up to 1426 are written blank. Sector 500 gets 100000
 * fighters owned by −1, and sector 1's record points to it as the headquarters. Sector s sits at
 * record 51 + s.
 */
#pragma once
// A small game as KT-INIT leaves it, for the KTCONFIG tests: record 1 with
// the default settings and the Xannor headquarters in sector 500.

#include "gamedata/data_file.h"
#include "gamedata/fields.h"

namespace kt::testing {

constexpr int kTestHeadquarters = 500;

// start_year is the base year of the day count, and last_maintenance_day is a day number counted
// from that base; callers pass DayNumber(year, today) − 1 so the menu reads Yesterday.
inline void WriteEditorTestGame(int start_year = 26, int last_maintenance_day = 0) {
  using namespace config_field;
  DataFile file = OpenDataFile();
  file.Truncate();
  Record c;
  SetText(c, "KTSCORE.ASC");
  const struct {
    int offset;
    double value;
  } kSettings[] = {
      {kScoreboardPathLength, 11}, {kStartYear, static_cast<double>(start_year)},
      {kTurnsPerDay, 500},         {kLastPlayerRec, 51},
      {kLastSectorRec, 1051},      {kLastPortRec, 1351},
      {kStartFighters, 25},        {kStartCredits, 1005},
      {kStartHolds, 10},           {kDeleteAfterDays, 14},
      {kLocalEcho, -1},            {kLastPlanetRec, 1426},
      {kLotteryPlays, 3},          {kGenesisPorts, 200},
      {kXannorHQ, kTestHeadquarters}, {kMaxHolds, 1000},
      {kFileStamp, 6324},          {kLastMaintenanceDay, static_cast<double>(last_maintenance_day)},
  };
  for (const auto& s : kSettings) SetNumber(c, s.offset, s.value);
  file.WriteRecord(1, c);
  for (int r = 2; r <= 1426; ++r) file.WriteRecord(r, Record{});
  file.SetNumber(51 + kTestHeadquarters, sector_field::kFighters, 100000);
  file.SetNumber(51 + kTestHeadquarters, sector_field::kFighterOwner, -1);
  // Record 52 is sector 1's; the headquarters move rewrites this group field along with the
  // setting.
  file.SetNumber(52, sector_field::kXannorGroup, kTestHeadquarters);
}

}  // namespace kt::testing
