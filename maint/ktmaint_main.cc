// KTMAINT: the daily maintenance run of the game in the current directory.
//   KTMAINT --when-due   runs only when the last run was before today.
#include <cstring>
#include <iostream>

#include "gamedata/clock.h"
#include "maint/maint_run.h"

int main(int argc, char** argv) {
  kt::SystemClock clock;
  kt::SeededRandom random;
  if (argc > 1 && std::strcmp(argv[1], "--when-due") == 0 && !kt::MaintenanceDue(clock)) return 0;
  return kt::RunKtMaint(clock, random, std::cout, std::cerr);
}
