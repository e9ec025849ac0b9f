// KTSERVER: the door server, through which the callers of other BBSes come
// into the game over rlogin. Run in the game folder.

#include <iostream>
#include <string>
#include <vector>

#include "server/server.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kt::ServerMain(args, std::cin, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
