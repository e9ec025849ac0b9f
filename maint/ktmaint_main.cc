// KTMAINT: the daily maintenance run of the game in the current directory.
//   KTMAINT [--when-due] [--wait MINUTES] [--web DIR [--web-map]]
//   --when-due       runs only when the last run was before today
//   --wait MINUTES   how long to wait for a game in use (15 by default)
//   --web DIR        writes the game's web pages into DIR after the run
//   --web-map        with --web, the galaxy map too
#include <iostream>
#include <string>

#include "gamedata/clock.h"
#include "maint/maint_run.h"

int main(int argc, char** argv) {
  kt::MaintOptions options;
  std::string error;
  if (!kt::ParseMaintOptions(argc, argv, options, error)) {
    std::cerr << "KTMAINT: " << error << "\n";
    return 1;
  }
  kt::SystemClock clock;
  kt::SeededRandom random;
  return kt::RunKtMaintInFolder(options, clock, random, std::cout, std::cerr);
}
