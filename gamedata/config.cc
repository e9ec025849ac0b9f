/*
 * Turns record 1's bytes into a ConfigRecord and back, field by field through the config_field
 * offsets. It also loads the record with corrections chosen by the program loading it, and turns a
 * date into a day count from the base year. Settings stay doubles; WholeSetting rounds them and
 * clamps them to ±1E9 for the bound and number accessors. CorrectConfig works on a copy in memory,
 * and LoadConfig writes back only a missing XannorHQ.
 */
#include "gamedata/config.h"

#include "gamedata/fields.h"
#include "gamedata/mbf.h"

namespace kt {

// NaN fails both comparisons and so gives -1E9. 2.5 rounds to 2 and 1E12 clamps to 1E9. Two
// clamped bounds differ by at most 2E9, which still fits an int.
int ConfigRecord::WholeSetting(double stored) {
  // Within +-1E9, so that the difference of two bounds (the universe's
  // counts) cannot overflow either.
  constexpr int kLimit = 1000000000;
  if (!(stored > -kLimit)) return -kLimit;
  if (!(stored < kLimit)) return kLimit;
  return static_cast<int>(RoundHalfEven(stored));
}

// With LastSectorRec 1000 and LastPortRec 1200 there are 200 ports: a stored 199.6 gives 200,
// while 201 or -3 give 0.
int ConfigRecord::PortNumber(double stored) const {
  const int port = WholeSetting(stored);
  return port >= 1 && port <= Ports() ? port : 0;
}

int ConfigRecord::PlanetNumber(double stored) const {
  const int planet = WholeSetting(stored);
  return planet >= 1 && planet <= Planets() ? planet : 0;
}

ConfigRecord DecodeConfig(const Record& r) {
  using namespace config_field;
  ConfigRecord c;
  c.ScoreboardPathLength = GetNumber(r, kScoreboardPathLength);
  // The text is read with the length decoded on the line above, so the length must be decoded
  // first.
  c.ScoreboardPath = GetText(r, c.ScoreboardPathLength);
  c.StartYear = GetNumber(r, kStartYear);
  c.TurnsPerDay = GetNumber(r, kTurnsPerDay);
  c.LastPlayerRec = GetNumber(r, kLastPlayerRec);
  c.LastSectorRec = GetNumber(r, kLastSectorRec);
  c.LastPortRec = GetNumber(r, kLastPortRec);
  c.StartFighters = GetNumber(r, kStartFighters);
  c.StartCredits = GetNumber(r, kStartCredits);
  c.StartHolds = GetNumber(r, kStartHolds);
  c.DeleteAfterDays = GetNumber(r, kDeleteAfterDays);
  c.LastMaintenanceDay = GetNumber(r, kLastMaintenanceDay);
  c.LocalEcho = GetNumber(r, kLocalEcho);
  c.LastPlanetRec = GetNumber(r, kLastPlanetRec);
  c.LotteryPlays = GetNumber(r, kLotteryPlays);
  c.GenesisPorts = GetNumber(r, kGenesisPorts);
  c.XannorHQ = GetNumber(r, kXannorHQ);
  c.MaxHolds = GetNumber(r, kMaxHolds);
  c.FileStamp = GetNumber(r, kFileStamp);
  return c;
}

void EncodeConfig(const ConfigRecord& c, Record& r) {
  using namespace config_field;
  SetText(r, c.ScoreboardPath);
  SetNumber(r, kScoreboardPathLength, c.ScoreboardPathLength);
  SetNumber(r, kStartYear, c.StartYear);
  SetNumber(r, kTurnsPerDay, c.TurnsPerDay);
  SetNumber(r, kLastPlayerRec, c.LastPlayerRec);
  SetNumber(r, kLastSectorRec, c.LastSectorRec);
  SetNumber(r, kLastPortRec, c.LastPortRec);
  SetNumber(r, kStartFighters, c.StartFighters);
  SetNumber(r, kStartCredits, c.StartCredits);
  SetNumber(r, kStartHolds, c.StartHolds);
  SetNumber(r, kDeleteAfterDays, c.DeleteAfterDays);
  SetNumber(r, kLastMaintenanceDay, c.LastMaintenanceDay);
  SetNumber(r, kLocalEcho, c.LocalEcho);
  SetNumber(r, kLastPlanetRec, c.LastPlanetRec);
  SetNumber(r, kLotteryPlays, c.LotteryPlays);
  SetNumber(r, kGenesisPorts, c.GenesisPorts);
  SetNumber(r, kXannorHQ, c.XannorHQ);
  SetNumber(r, kMaxHolds, c.MaxHolds);
  SetNumber(r, kFileStamp, c.FileStamp);
}

// The corrected copy is returned. Only a stored XannorHQ of 0 reaches the file, through SetNumber
// as a real write, and never from the config editor.
ConfigRecord LoadConfig(DataFile& file, Program program, bool local_or_standalone) {
  ConfigRecord stored = DecodeConfig(file.ReadRecord(1));
  ConfigRecord c = CorrectConfig(stored, program, local_or_standalone);
  if (stored.XannorHQ == 0 && program != Program::kConfigEditor)
    file.SetNumber(1, config_field::kXannorHQ, c.XannorHQ);
  return c;
}

std::string ScoreboardFileName(const std::string& path) { return path == "NUL" ? "kttemp" : path; }

// Each program has its own bounds and fallbacks. A TurnsPerDay of 3000 becomes 500 for the game,
// and a MaxHolds of 500 becomes 250 for maintenance. LocalEcho values from -1 to 0, such as -0.5,
// are kept.
ConfigRecord CorrectConfig(ConfigRecord c, Program program, bool local_or_standalone) {
  const bool echo_out_of_range = c.LocalEcho > 0 || c.LocalEcho < -1;
  switch (program) {
    case Program::kGame:
      if (c.ScoreboardPath.empty()) c.ScoreboardPath = "ktscore.asc";
      if (c.TurnsPerDay < 100 || c.TurnsPerDay > 2500) c.TurnsPerDay = 500;
      if (local_or_standalone && echo_out_of_range) c.LocalEcho = -1;
      if (c.LotteryPlays < 0 || c.LotteryPlays > 9) c.LotteryPlays = 3;
      if (c.GenesisPorts < 20) c.GenesisPorts = 200;
      if (c.MaxHolds < 5 || c.MaxHolds > 1000) c.MaxHolds = 1000;
      break;
    case Program::kMaintenance:
      if (c.ScoreboardPath.empty()) c.ScoreboardPath = "NUL";
      if (echo_out_of_range) c.LocalEcho = -1;
      if (c.LotteryPlays < 1) c.LotteryPlays = 1;
      if (c.MaxHolds < 10 || c.MaxHolds > 250) c.MaxHolds = 250;
      break;
    case Program::kReinit:
      if (c.ScoreboardPath.empty()) c.ScoreboardPath = "NUL";
      if (local_or_standalone && echo_out_of_range) c.LocalEcho = -1;
      if (c.LotteryPlays < 1) c.LotteryPlays = 1;
      if (c.GenesisPorts < 20 || c.GenesisPorts > 300) c.GenesisPorts = 200;
      if (c.MaxHolds < 5 || c.MaxHolds > 1000) c.MaxHolds = 50;
      break;
    case Program::kConfigEditor:
      if (echo_out_of_range) c.LocalEcho = -1;
      if (c.LotteryPlays < 1) c.LotteryPlays = 1;
      if (c.GenesisPorts < 20) c.GenesisPorts = 200;
      if (c.MaxHolds < 5 || c.MaxHolds > 1000) c.MaxHolds = 1000;
      break;
  }
  // Applies to every program, after its own corrections.
  if (c.XannorHQ == 0) c.XannorHQ = kDefaultXannorHQ;
  return c;
}

// For base year 90 and 15 March 2023: y=23, days=15+59=74. Because 90>23, y becomes 123, and years
// 90 to 122 add 33·365 plus 8 leap days, giving 12127. 1 January of the base year gives 1.
int DayNumber(int base_year, const Date& today) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int y = today.year % 100;
  int m = today.month;
  int days = today.day + kDaysBefore[(m - 1) % 12];
  // The leap day counts only after February, for a two-digit year divisible by 4 (00 included).
  if (m > 2 && y % 4 == 0) days += 1;
  if (base_year > y) y += 100;
  for (int k = base_year; k < y; ++k) days += 365 + (k % 4 == 0 ? 1 : 0);
  return days;
}

}  // namespace kt
