#pragma once
// KTSERVER, the door server: its commands and ways to run.

#include <iosfwd>
#include <string>
#include <vector>

namespace kt {

// Runs KTSERVER with the arguments after the program's name; the exit
// status: 0 done, 1 refused (or the usage for a bad command line).
int ServerMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kt
