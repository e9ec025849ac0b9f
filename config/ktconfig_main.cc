// KTCONFIG: edits the game settings of ktdata.dat in the current directory.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>

#include "config/config_editor.h"
#include "gamedata/clock.h"
#include "gamedata/command_line.h"

namespace {

constexpr const char* kUsage =
    "KTCONFIG, the settings editor of the Korvex Trader game in the current directory.\n"
    "Usage: KTCONFIG [--help]\n"
    "  (no option)  the menu of the game's settings (start values, turns per day, the\n"
    "               scoreboard file, ...); each change is saved as it is made\n"
    "  --help       this text\n"
    "It runs only while no one plays. Exit status: 0 done, 1 a bad command line, a refusal\n"
    "(no game here, the game in use, a folder it cannot write) or a failure.\n";

}  // namespace

int main(int argc, char** argv) {
  // When this yields a status (help shown or a bad command line), the program ends with it;
  // otherwise the editor runs.
  if (std::optional<int> status = kt::HelpOnlyCommandLine(argc, argv, "KTCONFIG", kUsage, std::cout, std::cerr))
    return *status;
  kt::SystemClock clock;
  kt::ConfigEditorState state(clock);
  // Screen clearing and colour are used only when output goes to a terminal.
  state.terminal_output = isatty(STDOUT_FILENO) == 1;
  // Keys are read one at a time only from a terminal; piped input is read byte by byte.
  state.key_terminal = isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
  try {
    return kt::RunConfigEditor(state, std::cin, std::cout);
  } catch (const std::exception& e) {
    // Flushes buffered menu output first, so the error message follows it.
    std::cout << std::flush;
    std::cerr << "KTCONFIG: " << e.what() << '\n';
    return 1;
  }
}
