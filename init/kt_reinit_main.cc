// KTREINIT: re-creates the game in the current directory with the old
// game's settings. Started by kt in its own place at Genesis, with the
// caller's line as standard input and output or as the DOOR32.SYS handle
// kt kept open, or by the sysop.
#include <signal.h>

#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#include "door/console.h"
#include "door/startup.h"
#include "gamedata/clock.h"
#include "gamedata/command_line.h"
#include "gamedata/file_set.h"
#include "init/kt_reinit.h"
#include "init/new_game_files.h"
#include "init/reinit_screen.h"

namespace {

constexpr const char* kUsage =
    "KTREINIT, the new Korvex Trader universe after Genesis, in the current directory.\n"
    "Usage: KTREINIT [--help]\n"
    "  (no option)  asks, then re-creates the universe with the old game's settings: every\n"
    "               player, ship and planet of the old game is lost. The game starts it\n"
    "               itself when a player fulfils Genesis; run it by hand only to start over.\n"
    "               By hand it first says how many players and planets will be lost and,\n"
    "               answered y, copies the old game's files into backup-YYYYMMDD-HHMMSS/\n"
    "               in this folder.\n"
    "  --help       this text\n"
    "Exit status: 0 done or answered no, 1 a bad command line, a refusal (no game here,\n"
    "the game in use) or a failure.\n";

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = kt::HelpOnlyCommandLine(argc, argv, "KTREINIT", kUsage, std::cout, std::cerr))
    return *status;
  // A caller who hangs up while he watches must not leave the new game
  // unfinished; a failed write to his line only ends what he is shown.
  ::signal(SIGHUP, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  kt::SystemClock clock;
  kt::SeededRandom random;
  random.UseTestSeed();
  kt::ReinitState state{clock, random};
  kt::Console beside;
  std::unique_ptr<kt::DescriptorBuffer> beside_buffer;
  std::unique_ptr<std::ostream> beside_screen;
  kt::ReinitDevices devices{std::cin, std::cout, 0, 1, {}};
  devices.screen_beside_line = [&](const kt::Line& line) -> std::ostream* {
    beside = kt::ControllingTerminal(line);
    if (!beside.HasScreen()) return nullptr;
    beside_buffer = std::make_unique<kt::DescriptorBuffer>(beside.screen_fd());
    beside_screen = std::make_unique<std::ostream>(beside_buffer.get());
    return beside_screen.get();
  };
  try {
    return kt::RunKtReinit(state, devices);
  } catch (const kt::CommittedSetError& e) {
    std::cout << std::flush;
    std::cerr << "KTREINIT: " << e.what() << '\n' << kt::kNewGameStandsText << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cout << std::flush;
    std::cerr << "KTREINIT: " << e.what() << '\n' << kt::kOldGameStandsText << '\n';
    return 1;
  }
}
