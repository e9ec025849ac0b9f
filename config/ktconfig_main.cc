// KTCONFIG: edits the game settings of ktdata.dat in the current directory.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "config/config_editor.h"
#include "gamedata/clock.h"

int main() {
  kt::SystemClock clock;
  kt::ConfigEditorState state(clock);
  state.terminal_output = isatty(STDOUT_FILENO) == 1;
  state.key_terminal = isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
  try {
    return kt::RunConfigEditor(state, std::cin, std::cout);
  } catch (const std::exception& e) {
    std::cout << std::flush;
    std::cerr << "KTCONFIG: " << e.what() << '\n';
    return 1;
  }
}
