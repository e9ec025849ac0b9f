#pragma once
// The command line of the sysop's programs that take no option but --help
// (KT-INIT, KTREINIT, KTCONFIG): --help prints the usage and runs nothing;
// anything else is refused with the usage.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

// Exit status of a command line that was refused.
constexpr int kBadCommandLine = 1;

// nullopt when the program is to run (no arguments); else the exit status:
// 0 after the usage on `out` for --help (or -h), kBadCommandLine after a
// line naming what was refused and the usage on `err`.
std::optional<int> HelpOnlyCommandLine(int argc, char** argv, const std::string& program, const char* usage,
                                       std::ostream& out, std::ostream& err);

// A program's arguments as one line of text (the hand-over file keeps the
// game's): a word holding a blank, a tab, a double quote or a line end, or
// an empty word, stands in double quotes, with \" \\ \r and \n inside them.
std::string JoinedArguments(const std::vector<std::string>& args);

// The arguments of a line JoinedArguments wrote. Outside double quotes a
// blank or a tab parts words and a backslash is itself, so a line of plain
// words splits at its blanks.
std::vector<std::string> SplitArguments(std::string_view line);

}  // namespace kt
