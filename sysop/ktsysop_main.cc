// KTSYSOP: the sysop's check, repair and look at the game in the current directory.

#include <iostream>
#include <string>
#include <vector>

#include "gamedata/clock.h"
#include "sysop/sysop.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kt::SystemClock clock;
  kt::SysopIo io{std::cin, std::cout, std::cerr, clock};
  const int status = kt::RunSysop(args, io);
  std::cout.flush();
  return status;
}
