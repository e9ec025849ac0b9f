#pragma once
// KTMAINT: the daily maintenance run over the game in the current directory.

#include <ostream>
#include <string>

#include "gamedata/clock.h"
#include "maint/universe_image.h"
#include "web/web_site.h"

namespace kt {

// The whole run; the report goes to `out`, a refusal or failure to `err`.
// 0 only when every step ran and every file was written. `io`, when given,
// receives the count of reads and writes of ktdata.dat.
int RunKtMaint(Clock& clock, Random& random, std::ostream& out, std::ostream& err,
               UniverseImage::IoCounts* io = nullptr);

// What the sysop may put on KTMAINT's command line.
struct MaintOptions {
  bool WhenDue = false;          // --when-due: run only when the last run was before today
  double WaitSeconds = 15 * 60;  // --wait MINUTES: how long to wait for a game in use
  WebOptions Web;                // --web DIR, --web-map: the game's web pages after the run
};
// Reads the options; false (with the reason in `error`) for anything else.
bool ParseMaintOptions(int argc, char** argv, MaintOptions& options, std::string& error);

// KTMAINT as the sysop starts it: waits (with a progress line) until no other
// program is in the game, refuses a damaged data file, then runs and, with
// --web, writes the web pages from the finished run. 0 when the run completed
// (and the pages were written) or was not due; 1 for a refusal, a failure or
// a wait given up.
int RunKtMaintInFolder(const MaintOptions& options, Clock& clock, Random& random, std::ostream& out,
                       std::ostream& err);

// True when the last maintenance day stored in ktdata.dat is before today
// (the play script's test before it starts a local call); false for a
// folder without a universe.
bool MaintenanceDue(Clock& clock);

}  // namespace kt
