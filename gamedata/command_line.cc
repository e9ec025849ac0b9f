#include "gamedata/command_line.h"

#include "gamedata/text.h"

namespace kt {

std::optional<int> HelpOnlyCommandLine(int argc, char** argv, const std::string& program, const char* usage,
                                       std::ostream& out, std::ostream& err) {
  if (argc <= 1) return std::nullopt;
  const std::string word = argv[1];
  if (argc == 2 && (word == "--help" || word == "-h")) {
    out << usage << std::flush;
    return 0;
  }
  const std::string refused = word == "--help" || word == "-h" ? std::string(argv[2]) : word;
  err << program << ": " << (refused.starts_with("-") ? "unknown option " : "unexpected argument ")
      << WithoutControlBytes(refused) << "; nothing was done.\n"
      << usage << std::flush;
  return kBadCommandLine;
}

}  // namespace kt
