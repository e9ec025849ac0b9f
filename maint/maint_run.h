#pragma once
// KTMAINT: the daily maintenance run over the game in the current directory.

#include <ostream>
#include <string>

#include "gamedata/clock.h"
#include "maint/universe_image.h"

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

struct MaintOptions {
  bool WhenDue = false;          // --when-due: run only when the last run was before today, silently
  bool Again = false;            // --again: run even when today's run is done
  double WaitSeconds = 15 * 60;  // --wait MINUTES: how long to wait for a game in use
};
// Reads the options; false (with the reason in `error`) for anything else.
bool ParseMaintOptions(int argc, char** argv, MaintOptions& options, std::string& error);

// KTMAINT as the sysop starts it: waits (with a progress line) until no other
// program is in the game, refuses a damaged or unreadable data file (one
// line naming the file and the reason), and runs unless today's run is
// already done (a second run would tax and age the universe twice). 0 when
// the run completed or was not due; 1 for a refusal, a failure or a wait
// given up.
int RunKtMaintInFolder(const MaintOptions& options, Clock& clock, Random& random, std::ostream& out,
                       std::ostream& err);

// True when the last maintenance day stored in ktdata.dat is before today
// (the play script's test before it starts a local call); false for a
// folder without a universe.
bool MaintenanceDue(Clock& clock);

}  // namespace kt
