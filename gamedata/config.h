#pragma once
// Record 1 of ktdata.dat: the sysop's settings and the record bounds, as each
// program loads it with its own corrections.

#include <string>

#include "gamedata/clock.h"
#include "gamedata/data_file.h"

namespace kt {

struct ConfigRecord {
  std::string ScoreboardPath;
  int ScoreboardPathLength = 0;
  int StartYear = 0;
  int TurnsPerDay = 0;
  int LastPlayerRec = 0;
  int LastSectorRec = 0;
  int LastPortRec = 0;
  int StartFighters = 0;
  int StartCredits = 0;
  int StartHolds = 0;
  int DeleteAfterDays = 0;
  int LastMaintenanceDay = 0;
  int LocalEcho = 0;
  int LastPlanetRec = 0;
  int LotteryPlays = 0;
  int GenesisPorts = 0;
  int XannorHQ = 0;
  int MaxHolds = 0;
  double FileStamp = 0;

  int Players() const { return LastPlayerRec - 1; }
  int Sectors() const { return LastSectorRec - LastPlayerRec; }
  int Ports() const { return LastPortRec - LastSectorRec; }
  int Planets() const { return LastPlanetRec - LastPortRec; }
  // A stored port or planet number as a whole number; 0 when it names none
  // of this universe (a damaged record must not reach another kind's records).
  int PortNumber(double stored) const;
  int PlanetNumber(double stored) const;

  int SectorRecord(int sector) const { return LastPlayerRec + sector; }
  int PortRecord(int port) const { return LastSectorRec + port; }
  int PlanetRecord(int planet) const { return LastPortRec + planet; }
};

// Field-by-field decode and encode; Encode keeps every byte it does not own.
ConfigRecord DecodeConfig(const Record& r);
void EncodeConfig(const ConfigRecord& c, Record& r);

// Which program loads the settings: each corrects out-of-range values its own way.
enum class Program { kGame, kMaintenance, kReinit, kConfigEditor };

// Reads record 1 and applies the program's corrections in memory.
// `local_or_standalone`: a local call of the game, or KTREINIT run by hand
// (only then is LocalEcho corrected). The game, maintenance and KTREINIT
// write a missing XannorHQ (0) back as 85; the editor does that itself when
// it shows its menu.
ConfigRecord LoadConfig(DataFile& file, Program program, bool local_or_standalone = false);
// The same corrections on a decoded record, in memory only (a missing
// XannorHQ becomes 85 here; writing it back is the caller's business).
ConfigRecord CorrectConfig(ConfigRecord c, Program program, bool local_or_standalone = false);

constexpr int kDefaultXannorHQ = 85;

// The day count from base year `base_year` (two digits): 1 January of the
// base year is day 1; a base year above today's two-digit year counts into
// the next century.
int DayNumber(int base_year, const Date& today);

}  // namespace kt
