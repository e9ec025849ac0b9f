// KT-INIT: creates a new game in the current directory.
#include <signal.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>

#include "gamedata/clock.h"
#include "gamedata/command_line.h"
#include "gamedata/file_set.h"
#include "init/kt_init.h"
#include "init/new_game_files.h"

namespace {

// Printed for --help. The exit statuses it lists match the returns below and in RunKtInit.
constexpr const char* kUsage =
    "KT-INIT, the creator of a new Korvex Trader universe in the current directory.\n"
    "Usage: KT-INIT [--help]\n"
    "  (no option)  asks, then builds a new universe here with the default settings and\n"
    "               asks for the scoreboard bulletin's file. Over an existing game it first\n"
    "               says how many players and planets will be lost and, answered Y, copies\n"
    "               the old game's files into backup-YYYYMMDD-HHMMSS/ in this folder.\n"
    "  --help       this text\n"
    "Afterwards run KTMAINT once before the first call (KTCONFIG changes the settings).\n"
    "Exit status: 0 done or answered no, 1 a bad command line, a refusal (the game in use,\n"
    "a folder it cannot write) or a failure.\n";

}  // namespace

int main(int argc, char** argv) {
  // A status here ends the run before any game file is touched.
  if (std::optional<int> status = kt::HelpOnlyCommandLine(argc, argv, "KT-INIT", kUsage, std::cout, std::cerr))
    return *status;
  kt::SystemClock clock;
  kt::SeededRandom random;
  random.UseTestSeed();
  // The progress moves the cursor only when standard output is a terminal.
  kt::InitState state{clock, random, isatty(STDOUT_FILENO) == 1};
  // Output to a closed pipe (a pager quit) is a failed write, not an end:
  // the old game is kept whole.
  ::signal(SIGPIPE, SIG_IGN);
  // Standard output is flushed before each message so the progress already written comes first. A
  // CommittedSetError is caught first so its text says the new game stands; any other exception
  // says the old one stands.
  try {
    return kt::RunKtInit(state, std::cin, std::cout);
  } catch (const kt::CommittedSetError& e) {
    std::cout << std::flush;
    std::cerr << "KT-INIT: " << e.what() << '\n' << kt::kNewGameStandsText << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cout << std::flush;
    std::cerr << "KT-INIT: " << e.what() << '\n' << kt::kOldGameStandsText << '\n';
    return 1;
  }
}
