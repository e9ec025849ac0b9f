#include "gamedata/config.h"

#include <algorithm>

#include "gamedata/fields.h"
#include "gamedata/mbf.h"

namespace kt {

namespace {
// A damaged field may hold up to 1.7E38: kept within +-1E9, so that the
// differences of the record bounds stay within int's range too.
int Whole(const Record& r, int offset) {
  return static_cast<int>(std::clamp<int64_t>(RoundHalfEven(GetNumber(r, offset)), -1000000000, 1000000000));
}
}  // namespace

int ConfigRecord::PortNumber(double stored) const {
  int64_t port = RoundHalfEven(stored);
  return port >= 1 && port <= Ports() ? static_cast<int>(port) : 0;
}

int ConfigRecord::PlanetNumber(double stored) const {
  int64_t planet = RoundHalfEven(stored);
  return planet >= 1 && planet <= Planets() ? static_cast<int>(planet) : 0;
}

ConfigRecord DecodeConfig(const Record& r) {
  using namespace config_field;
  ConfigRecord c;
  c.ScoreboardPathLength = Whole(r, kScoreboardPathLength);
  c.ScoreboardPath = GetText(r, c.ScoreboardPathLength);
  c.StartYear = Whole(r, kStartYear);
  c.TurnsPerDay = Whole(r, kTurnsPerDay);
  c.LastPlayerRec = Whole(r, kLastPlayerRec);
  c.LastSectorRec = Whole(r, kLastSectorRec);
  c.LastPortRec = Whole(r, kLastPortRec);
  c.StartFighters = Whole(r, kStartFighters);
  c.StartCredits = Whole(r, kStartCredits);
  c.StartHolds = Whole(r, kStartHolds);
  c.DeleteAfterDays = Whole(r, kDeleteAfterDays);
  c.LastMaintenanceDay = Whole(r, kLastMaintenanceDay);
  c.LocalEcho = Whole(r, kLocalEcho);
  c.LastPlanetRec = Whole(r, kLastPlanetRec);
  c.LotteryPlays = Whole(r, kLotteryPlays);
  c.GenesisPorts = Whole(r, kGenesisPorts);
  c.XannorHQ = Whole(r, kXannorHQ);
  c.MaxHolds = Whole(r, kMaxHolds);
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

ConfigRecord LoadConfig(DataFile& file, Program program, bool local_or_standalone) {
  ConfigRecord c = DecodeConfig(file.ReadRecord(1));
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
  if (c.XannorHQ == 0) {
    c.XannorHQ = kDefaultXannorHQ;
    if (program != Program::kConfigEditor) file.SetNumber(1, config_field::kXannorHQ, c.XannorHQ);
  }
  return c;
}

int DayNumber(int base_year, const Date& today) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int y = today.year % 100;
  int m = today.month;
  int days = today.day + kDaysBefore[(m - 1) % 12];
  if (m > 2 && y % 4 == 0) days += 1;
  if (base_year > y) y += 100;
  for (int k = base_year; k < y; ++k) days += 365 + (k % 4 == 0 ? 1 : 0);
  return days;
}

}  // namespace kt
