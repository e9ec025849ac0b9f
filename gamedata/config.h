#pragma once
// Record 1 of ktdata.dat: the sysop's settings and the record bounds, as each
// program loads it with its own corrections.

#include <string>

#include "gamedata/clock.h"
#include "gamedata/data_file.h"

namespace kt {

// The scoreboard bulletin KT-INIT names when the sysop names none.
constexpr const char* kDefaultBulletinName = "KTSCORE.ASC";

// The file a scoreboard path names: "kttemp" for "NUL" (the maintenance
// run's path when the settings name none).
std::string ScoreboardFileName(const std::string& path);

// Every setting is held as the number stored, fractions included; a value is
// rounded (half to even) only where it is used as a record number, an index
// or a count, through the whole-number accessors below.
struct ConfigRecord {
  std::string ScoreboardPath;
  double ScoreboardPathLength = 0;
  double StartYear = 0;
  double TurnsPerDay = 0;
  double LastPlayerRec = 0;
  double LastSectorRec = 0;
  double LastPortRec = 0;
  double StartFighters = 0;
  double StartCredits = 0;
  double StartHolds = 0;
  double DeleteAfterDays = 0;
  double LastMaintenanceDay = 0;
  double LocalEcho = 0;
  double LastPlanetRec = 0;
  double LotteryPlays = 0;
  double GenesisPorts = 0;
  double XannorHQ = 0;
  double MaxHolds = 0;
  double FileStamp = 0;

  // The record bounds as whole record numbers.
  int LastPlayerRecord() const { return WholeSetting(LastPlayerRec); }
  int LastSectorRecord() const { return WholeSetting(LastSectorRec); }
  int LastPortRecord() const { return WholeSetting(LastPortRec); }
  int LastPlanetRecord() const { return WholeSetting(LastPlanetRec); }

  int Players() const { return LastPlayerRecord() - 1; }
  int Sectors() const { return LastSectorRecord() - LastPlayerRecord(); }
  int Ports() const { return LastPortRecord() - LastSectorRecord(); }
  int Planets() const { return LastPlanetRecord() - LastPortRecord(); }
  // A stored port or planet number as a whole number; 0 when it names none
  // of this universe (a damaged record must not reach another kind's records).
  int PortNumber(double stored) const;
  int PlanetNumber(double stored) const;

  int SectorRecord(int sector) const { return LastPlayerRecord() + sector; }
  int PortRecord(int port) const { return LastSectorRecord() + port; }
  int PlanetRecord(int planet) const { return LastPortRecord() + planet; }

  // The headquarters sector and the base year, used as whole numbers.
  int XannorSector() const { return WholeSetting(XannorHQ); }
  int BaseYear() const { return WholeSetting(StartYear); }

  // A stored value as a whole number: rounded half to even, and held within
  // +-1E9 so that a damaged field cannot overflow a conversion or a count.
  static int WholeSetting(double stored);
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
