#pragma once
// The command line of the sysop's programs that take no option but --help
// (KT-INIT, KTREINIT, KTCONFIG): --help prints the usage and runs nothing;
// anything else is refused with the usage.

#include <optional>
#include <ostream>
#include <string>

namespace kt {

// Exit status of a command line that was refused.
constexpr int kBadCommandLine = 1;

// nullopt when the program is to run (no arguments); else the exit status:
// 0 after the usage on `out` for --help (or -h), kBadCommandLine after a
// line naming what was refused and the usage on `err`.
std::optional<int> HelpOnlyCommandLine(int argc, char** argv, const std::string& program, const char* usage,
                                       std::ostream& out, std::ostream& err);

}  // namespace kt
