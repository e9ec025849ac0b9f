#pragma once
// KTMAINT: the daily maintenance run over the game in the current directory.

#include <ostream>
#include <string>

#include "gamedata/clock.h"
#include "maint/universe_image.h"
#include "web/web_site.h"

namespace kt {

// The whole run; the report goes to `out`, a refusal or failure to `err`.
// 0 only when every step ran and every file was written. The run's files
// (ktdata.dat with the day stamp, radio, newspaper, aliases, scoreboard)
// are put in place as one file set: a failure leaves the old universe
// (kRunUndoneText) or, once the set is committed, the new one
// (kRunCommittedText). `io`, when given, receives the count of reads and
// writes of ktdata.dat.
int RunKtMaint(Clock& clock, Random& random, std::ostream& out, std::ostream& err,
               UniverseImage::IoCounts* io = nullptr);

// What the sysop may put on KTMAINT's command line.
// What a failed run tells the sysop, after the error itself.
constexpr const char* kRunUndoneText = "The universe was left as it was before this run.";
constexpr const char* kRunCommittedText =
    "This run is complete and today's maintenance is done; the next program that opens the game puts its last "
    "files in place. Do not run KTMAINT again today.";

// The longest --wait, in minutes: a day.
constexpr int kMaxWaitMinutes = 24 * 60;

struct MaintOptions {
  bool WhenDue = false;          // --when-due: run only when the last run was before today, silently
  bool Again = false;            // --again: run even when today's run is done
  double WaitSeconds = 15 * 60;  // --wait MINUTES: how long to wait for a game in use
  WebOptions Web;                // --web DIR, --web-map: the game's web pages after the run
  bool Help = false;             // --help: the usage, and nothing run
};

// KTMAINT --help.
constexpr const char* kMaintUsage =
    "KTMAINT, the daily maintenance run of the Korvex Trader game in the current directory.\n"
    "Usage: KTMAINT [--when-due | --again] [--wait MINUTES] [--web DIR [--web-map] [--web-telnet HOST[:PORT]]]\n"
    "  (no option)      the day's run, unless today's is done already\n"
    "  --when-due       the same, and nothing said when today's is done\n"
    "  --again          the run even when today's is done\n"
    "  --wait MINUTES   how long to wait for a game in use, in whole minutes (15 by default,\n"
    "                   0 to 1440)\n"
    "  --web DIR        the game's web pages written into DIR after the run\n"
    "                   (also when today's run was done already, without --when-due)\n"
    "  --web-map        with --web: the galaxy map page too (it shows the whole universe)\n"
    "  --web-telnet HOST[:PORT]  with --web: the front page tells callers to telnet there\n"
    "  --help           this text\n"
    "Run it in the game folder. In a league it receives and sends the league's packets after\n"
    "the run; when that failed, running it again the same day does only that.\n"
    "Exit status: 0 the run completed or was not due, 1 a bad command line, a refusal (no\n"
    "game here, a folder it cannot write), a failure (the league's work too) or a wait given up.\n";
// Reads the options; false (with the reason in `error`) for anything else.
bool ParseMaintOptions(int argc, char** argv, MaintOptions& options, std::string& error);

// KTMAINT as the sysop starts it: waits (with a progress line) until no other
// program is in the game, refuses a damaged or unreadable data file (one
// line naming the file and the reason), and runs unless today's run is
// already done (a second run would tax and age the universe twice), then
// the league's night work; when today's run is done but its league work
// failed, it does that work alone. With --web it then writes the web pages
// from the finished run (from the game as it is when today's run was done
// already, unless --when-due). 0 when the run and the league's work
// completed (and the pages were written) or were not due; 1 for a refusal,
// a failure or a wait given up.
int RunKtMaintInFolder(const MaintOptions& options, Clock& clock, Random& random, std::ostream& out,
                       std::ostream& err);

// True when the last maintenance day stored in ktdata.dat is before today
// (the play script's test before it starts a local call); false for a
// folder without a universe.
bool MaintenanceDue(Clock& clock);

}  // namespace kt
