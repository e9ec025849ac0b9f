// KTMAINT: the daily maintenance run of the game in the current directory.
//   KTMAINT [--when-due | --again] [--wait MINUTES] [--web DIR [--web-map]]
//   (without options it runs only when today's run is not done yet)
//   --when-due       the same, silently when it is done
//   --again          runs even when today's run is done
//   --wait MINUTES   how long to wait for a game in use (15 by default)
//   --web DIR        writes the game's web pages into DIR after the run
//   --web-map        with --web, the galaxy map too
//   --help           the usage
#include <iostream>
#include <string>

#include "gamedata/clock.h"
#include "maint/maint_run.h"

int main(int argc, char** argv) {
  kt::MaintOptions options;
  std::string error;
  if (!kt::ParseMaintOptions(argc, argv, options, error)) {
    std::cerr << "KTMAINT: " << error << "; nothing was done.\n" << kt::kMaintUsage;
    return 1;
  }
  if (options.Help) {
    std::cout << kt::kMaintUsage;
    return 0;
  }
  kt::SystemClock clock;
  kt::SeededRandom random;
  random.UseTestSeed();
  return kt::RunKtMaintInFolder(options, clock, random, std::cout, std::cerr);
}
