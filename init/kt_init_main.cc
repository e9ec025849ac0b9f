// KT-INIT: creates a new game in the current directory.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "gamedata/clock.h"
#include "init/kt_init.h"

int main() {
  kt::SystemClock clock;
  kt::SeededRandom random;
  kt::InitState state{clock, random, isatty(STDOUT_FILENO) == 1};
  try {
    return kt::RunKtInit(state, std::cin, std::cout);
  } catch (const std::exception& e) {
    std::cout << std::flush;
    std::cerr << "KT-INIT: " << e.what() << '\n';
    return 1;
  }
}
