#include "maint/maint_run.h"

#include <sys/stat.h>

#include <exception>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "maint/maint.h"
#include "maint/maint_steps.h"
#include "maint/mercenary_turn.h"
#include "maint/xannor_turn.h"

namespace kt {

namespace {

constexpr int kMinSectors = 8;  // the Union sectors 1-7 and at least one beyond
constexpr int kMinPlanets = 2;  // The Wanderer and the Xannor planet

// Bounds a universe made by KT-INIT has, and every record they name present.
bool Initialised(const ConfigRecord& c, int records) {
  return c.LastPlayerRec >= 2 && c.Sectors() >= kMinSectors && c.Sectors() <= 32767 && c.Ports() >= 0 &&
         c.Planets() >= kMinPlanets && c.LastPlanetRec <= records;
}

}  // namespace

bool MaintenanceDue(Clock& clock) {
  struct stat st {};
  if (::stat(kDataFileName, &st) != 0 || st.st_size < kRecordSize) return false;
  DataFile file;
  file.Open();
  const ConfigRecord c = DecodeConfig(file.ReadRecord(1));
  return c.LastMaintenanceDay < DayNumber(c.StartYear, clock.Today());
}

int RunKtMaint(Clock& clock, Random& random, std::ostream& out, std::ostream& err, UniverseImage::IoCounts* io) {
  struct stat st {};
  if (::stat(kDataFileName, &st) != 0 || st.st_size == 0) {
    err << "KTMAINT: " << kDataFileName << " is missing or empty in this folder. Please run KT-INIT first.\n";
    return 1;
  }
  try {
    UniverseImage data;
    data.Load(kDataFileName);
    const ConfigRecord stored = DecodeConfig(data.ReadRecord(1));
    if (!Initialised(stored, data.RecordCount())) {
      err << "KTMAINT: " << kDataFileName
          << " holds no complete Korvex Trader universe. Please run KT-INIT first.\n";
      return 1;
    }
    random.Reseed(clock.SecondsSinceMidnight());
    Maint m{data, CorrectConfig(stored, Program::kMaintenance), clock, random, out};
    if (stored.XannorHQ == 0) data.SetNumber(1, config_field::kXannorHQ, m.config.XannorHQ);
    m.side.Load();
    const double cutoff = m.Today() - static_cast<double>(m.config.DeleteAfterDays);

    PrintOpening(m);
    BuildVisibleSectors(m);
    ClearUnionMines(m);
    CompressMessageBase(m);
    CloaksAndDeletions(m, cutoff);
    PortPlague(m);
    PlanetProduction(m);
    MoveWanderer(m);
    XannorPlanet(m);
    XannorTurn(m);
    CollectTaxes(m);
    MercenaryTurn(m);
    SuperPlanetLottery(m);
    Bookkeeping(m);
    UpdateScoreboard(m);

    m.side.WriteBeforeData();
    data.Commit(kDataFileName);
    m.side.WriteAfterData();
    if (io) *io = data.Io();
    m.Print("");
    m.Print("Daily Maintenance Completed OK");
    out << std::flush;
    return 0;
  } catch (const std::exception& e) {
    out << std::flush;
    err << "KTMAINT: " << e.what() << "\nThe universe was left as it was before this run.\n";
    return 1;
  }
}

}  // namespace kt
