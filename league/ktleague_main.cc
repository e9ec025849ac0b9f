// KTLEAGUE: the InterBBS league of the game in the current directory.
//   KTLEAGUE send | receive | status [--json] | --help
#include <iostream>

#include "gamedata/clock.h"
#include "league/league_run.h"

int main(int argc, char** argv) {
  kt::SystemClock clock;
  kt::LeagueIo io{clock, std::cout, std::cerr, kt::kBusyWaitSeconds, {}, {}, {}};
  return kt::RunKtLeague(argc, argv, io);
}
