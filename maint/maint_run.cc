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
#include "gamedata/folder_checks.h"
#include "gamedata/game_folder.h"
#include "gamedata/game_lock.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"
#include "league/league_run.h"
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

// The bytes of the data file `name` of the game folder; -1 when it is
// missing or no plain file.
long long DataFileBytes(const std::string& name) {
  const std::optional<struct stat> st = GameFolder(".").Stat(name);
  return st && S_ISREG(st->st_mode) ? static_cast<long long>(st->st_size) : -1;
}

}  // namespace

bool MaintenanceDue(Clock& clock) {
  const std::string path = GameFilePath(kDataFileName);
  if (DataFileBytes(path) < kRecordSize) return false;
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
    if (DataFileBytes(path) <= 0) {
      err << "KTMAINT: " << NoGameText() << "\n";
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
  auto is_option = [](const std::string& word) { return word.starts_with("-"); };
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--when-due") {
      options.WhenDue = true;
    } else if (word == "--again") {
      options.Again = true;
    } else if (word == "--wait") {
      // Whole minutes only: "1.5" or "abc" is a typing mistake, not a bound.
      const std::string minutes = i + 1 < argc ? argv[i + 1] : "";
      const bool digits = !minutes.empty() && minutes.size() <= 4 &&
                          minutes.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::stoi(minutes) > kMaxWaitMinutes) {
        error = "--wait takes the whole minutes to wait for a game in use, 0 to " + std::to_string(kMaxWaitMinutes) +
                (minutes.empty() ? "" : ", not \"" + WithoutControlBytes(minutes) + "\"") + " (e.g. --wait 15)";
        return false;
      }
      options.WaitSeconds = std::stoi(argv[++i]) * 60.0;
    } else if (word == "--web" || word.starts_with("--web=")) {
      const std::string dir = word == "--web" ? (i + 1 < argc ? argv[i + 1] : "") : word.substr(6);
      if (dir.empty() || is_option(dir)) {
        error = "--web needs the folder of the web pages: --web DIR (e.g. --web /var/www/korvex)";
        return false;
      }
      if (word == "--web") ++i;
      options.Web.Dir = dir;
    } else if (word == "--web-map") {
      options.Web.Map = true;
    } else if (word == "--web-telnet" || word.starts_with("--web-telnet=")) {
      const std::string address =
          word == "--web-telnet" ? (i + 1 < argc ? argv[i + 1] : "") : word.substr(std::string("--web-telnet=").size());
      if (!ValidCallAddress(address)) {
        error = "--web-telnet takes the BBS's telnet address: --web-telnet HOST[:PORT] (e.g. --web-telnet bbs.example.org:2323)";
        return false;
      }
      if (word == "--web-telnet") ++i;
      options.Web.CallAddress = address;
    } else if (word == "--help" || word == "-h") {
      options.Help = true;
    } else {
      error = "Unknown option " + WithoutControlBytes(word);
      return false;
    }
  }
  if (options.WhenDue && options.Again) {
    error = "--when-due and --again contradict each other: --when-due runs only when today's run is not done, "
            "--again runs it once more; give one of them";
    return false;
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
  // Checked before the locks, which would leave ktnodes.lck in a folder
  // without a game, or fail with a bare "Permission denied".
  if (!FolderHoldsGame()) {
    if (options.WhenDue) return 0;
    err << "KTMAINT: " << NoGameText() << "\n";
    return 1;
  }
  if (std::optional<std::string> refusal = UnwritableGameFiles("KTMAINT")) {
    err << "KTMAINT: " << *refusal << " Nothing was changed.\n";
    return 1;
  }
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
    auto league_night = [&] {
      LeagueIo league{clock, out, err, kBusyWaitSeconds, {}, {}, {}};
      return NightlyLeague(league) == kLeagueDone ? 0 : 1;
    };
    const std::string path = GameFilePath(kDataFileName);
    if (DataFileBytes(path) > 0) {
      // Settles what a killed program left (its file set, its journal), then
      // checks the layout.
      DataFile file;
      file.OpenExisting(path);
      if (std::optional<std::string> damage = CheckDataFile(file)) {
        err << "KTMAINT: " << *damage << "\n";
        return 1;
      }
      // Today's run is done once; a day stamped in the future (a clock set
      // wrong once) does not stop the days that follow. A league night that
      // failed is done again on its own.
      const ConfigRecord stored = DecodeConfig(file.ReadRecord(1));
      const double today = Today(stored, clock);
      const bool league_due = stored.LastMaintenanceDay == today && LeagueNightDue(clock);
      file.Close();
      if (options.WhenDue && !(stored.LastMaintenanceDay < today)) return league_due ? league_night() : 0;
      if (!options.Again && stored.LastMaintenanceDay == today) {
        out << "The maintenance already ran today (day" << NumberText(today)
            << "); nothing was changed. KTMAINT --again runs it once more.\n";
        int status = 0;
        if (league_due) {
          out << "The league's work of the night is not done yet today: KTMAINT does it now.\n";
          status = league_night();
        }
        // The sysop who asks for the pages gets them from the game as it is.
        const int web = options.Web.Dir.empty() ? 0 : WriteWebPages(options.Web, clock, err);
        return status != 0 ? status : web;
      }
    } else if (options.WhenDue) {
      return 0;
    }
    int status = RunKtMaint(clock, random, out, err);
    // The league's packets of the night, under the run's hold on the game. A
    // packet refused or a mailer busy is told; a league night that fails
    // fails the run (the next run today does the league's work again).
    const int league = status == 0 ? league_night() : 0;
    if (status == 0 && !options.Web.Dir.empty()) status = WriteWebPages(options.Web, clock, err);
    return status != 0 ? status : league;
  } catch (const std::exception& e) {
    // A data file, journal or folder that cannot be read or opened.
    out << std::flush;
    err << "KTMAINT: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kt
