#include "maint/maint_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "gamedata/data_file.h"
#include "gamedata/data_file_check.h"
#include "gamedata/fields.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_lock.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"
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

double Today(const ConfigRecord& stored, Clock& clock) { return DayNumber(stored.BaseYear(), clock.Today()); }

}  // namespace

bool MaintenanceDue(Clock& clock) {
  const std::string path = GameFilePath(kDataFileName);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || st.st_size < kRecordSize) return false;
  DataFile file;
  file.OpenExisting(path);
  const ConfigRecord stored = DecodeConfig(file.ReadRecord(1));
  return stored.LastMaintenanceDay < Today(stored, clock);
}

int RunKtMaint(Clock& clock, Random& random, std::ostream& out, std::ostream& err, UniverseImage::IoCounts* io) {
  try {
    // What a killed run committed is put in place before anything is read.
    SettleFileSet(".");
    const std::string path = GameFilePath(kDataFileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0) {
      err << "KTMAINT: " << kDataFileName << " is missing or empty in this folder. Please run KT-INIT first.\n";
      return 1;
    }
    UniverseImage data;
    data.Load(path);
    const ConfigRecord stored = DecodeConfig(data.ReadRecord(1));
    if (!Initialised(stored, data.RecordCount())) {
      err << "KTMAINT: " << kDataFileName
          << " holds no complete Korvex Trader universe. Please run KT-INIT first.\n";
      return 1;
    }
    random.Reseed(clock.SecondsSinceMidnight());
    Maint m{data, CorrectConfig(stored, Program::kMaintenance), clock, random, out};
    data.OnUnstorable([&](int record, int offset, double value) {
      m.Print(UnstorableNotice(m.config, record, offset, value, data.Number(record, offset)));
    });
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

    // The universe, its side files and the day stamp change together.
    FileSet files;
    data.Commit(files, path);
    m.side.AddTo(files);
    files.Commit();
    if (io) *io = data.Io();
    m.Print("");
    m.Print("Daily Maintenance Completed OK");
    out << std::flush;
    return 0;
  } catch (const CommittedSetError& e) {
    out << std::flush;
    err << "KTMAINT: " << e.what() << "\n" << kRunCommittedText << "\n";
    return 1;
  } catch (const std::exception& e) {
    out << std::flush;
    err << "KTMAINT: " << e.what() << "\n" << kRunUndoneText << "\n";
    return 1;
  }
}

bool ParseMaintOptions(int argc, char** argv, MaintOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--when-due") {
      options.WhenDue = true;
    } else if (word == "--again") {
      options.Again = true;
    } else if (word == "--wait" && i + 1 < argc) {
      const double minutes = NumericValue(argv[++i]);
      if (!(minutes >= 0 && minutes <= 24 * 60)) {
        error = "--wait takes the minutes to wait for the game, 0 to 1440";
        return false;
      }
      options.WaitSeconds = minutes * 60;
    } else if (word == "--web" && i + 1 < argc && argv[i + 1][0] != '\0') {
      options.Web.Dir = argv[++i];
    } else if (word == "--web-map") {
      options.Web.Map = true;
    } else if (word == "--web-telnet" && i + 1 < argc) {
      options.Web.CallAddress = argv[++i];
      if (!ValidCallAddress(options.Web.CallAddress)) {
        error = "--web-telnet takes the BBS's telnet address, HOST or HOST:PORT";
        return false;
      }
    } else if (word == "--help") {
      options.Help = true;
    } else {
      error = "Unknown option " + word + " (known: --when-due, --again, --wait MINUTES, --web DIR, --web-map, --web-telnet HOST[:PORT], --help)";
      return false;
    }
  }
  if ((options.Web.Map || !options.Web.CallAddress.empty()) && options.Web.Dir.empty()) {
    error = (options.Web.Map ? "--web-map" : "--web-telnet") + std::string(" needs --web DIR (the folder of the web pages)");
    return false;
  }
  return true;
}

namespace {

// The most time the callers inside are given to finish (they are told).
constexpr double kCallersGraceSeconds = 5 * 60;
// What a caller needs after his time is up to be out of the game: the
// game's own end of the call, and the last output to a slow line.
constexpr double kLeavingSeconds = 30;

// The callers' time within a wait of `wait_seconds`: the rest is for leaving.
double CallersGraceSeconds(double wait_seconds) {
  return std::clamp(wait_seconds - kLeavingSeconds, 0.0, kCallersGraceSeconds);
}

// The web pages from the finished run, the game still held; a failure is
// told and leaves the run as it stands.
int WriteWebPages(const WebOptions& web, Clock& clock, std::ostream& err) {
  try {
    WriteWebSiteOfFolder(clock, web);
  } catch (const std::exception& e) {
    err << "KTMAINT: the web pages were not written: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int RunKtMaintInFolder(const MaintOptions& options, Clock& clock, Random& random, std::ostream& out,
                       std::ostream& err) {
  try {
    std::optional<GameLock> lock = GameLock::Wait(
        ".", options.WaitSeconds,
        [&](int seconds) {
          if (seconds == 0) out << "The game is in use (a caller or another program); waiting for it to end..." << std::endl;
          else if (seconds % 60 == 0) out << "  still waiting after " << seconds / 60 << " minute(s)" << std::endl;
        },
        CallersGraceSeconds(options.WaitSeconds));
    if (!lock) {
      err << "KTMAINT: the game was still in use after " << options.WaitSeconds / 60
          << " minute(s); nothing was changed. Run KTMAINT again later.\n";
      return 1;
    }
    const std::string path = GameFilePath(kDataFileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) {
      // Settles what a killed program left (its file set, its journal), then
      // checks the layout.
      DataFile file;
      file.OpenExisting(path);
      if (std::optional<std::string> damage = CheckDataFile(file)) {
        err << "KTMAINT: " << *damage << "\n";
        return 1;
      }
      // Today's run is done once; a day stamped in the future (a clock set
      // wrong once) does not stop the days that follow.
      const ConfigRecord stored = DecodeConfig(file.ReadRecord(1));
      const double today = Today(stored, clock);
      if (options.WhenDue && !(stored.LastMaintenanceDay < today)) return 0;
      if (!options.Again && stored.LastMaintenanceDay == today) {
        out << "The maintenance already ran today (day" << NumberText(today)
            << "); nothing was changed. KTMAINT --again runs it once more.\n";
        // The sysop who asks for the pages gets them from the game as it is.
        return options.Web.Dir.empty() ? 0 : WriteWebPages(options.Web, clock, err);
      }
    } else if (options.WhenDue) {
      return 0;
    }
    const int status = RunKtMaint(clock, random, out, err);
    return status == 0 && !options.Web.Dir.empty() ? WriteWebPages(options.Web, clock, err) : status;
  } catch (const std::exception& e) {
    // A data file, journal or folder that cannot be read or opened.
    out << std::flush;
    err << "KTMAINT: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kt
