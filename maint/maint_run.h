#pragma once
// KTMAINT: the daily maintenance run over the game in the current directory.

#include <ostream>

#include "gamedata/clock.h"
#include "maint/universe_image.h"

namespace kt {

// The whole run; the report goes to `out`, a refusal or failure to `err`.
// 0 only when every step ran and every file was written. `io`, when given,
// receives the count of reads and writes of ktdata.dat.
int RunKtMaint(Clock& clock, Random& random, std::ostream& out, std::ostream& err,
               UniverseImage::IoCounts* io = nullptr);

// True when the last maintenance day stored in ktdata.dat is before today
// (the play script's test before it starts a local call); false for a
// folder without a universe.
bool MaintenanceDue(Clock& clock);

}  // namespace kt
