#pragma once
// KTCONFIG, the sysop's editor of the game settings in record 1: a one-key
// menu whose every accepted change is written to the data file at once.

#include <istream>
#include <ostream>
#include <string>

#include "gamedata/clock.h"
#include "gamedata/data_file.h"
#include "gamedata/record.h"

namespace kt {

struct ConfigEditorState {
  explicit ConfigEditorState(Clock& c) : clock(c) {}

  Clock& clock;
  // Standard output is a terminal: the menu clears the screen and is shown in yellow.
  bool terminal_output = false;
  // A terminal to read menu keys from one at a time; -1 reads plain bytes from the input stream.
  int key_terminal = -1;

  DataFile file;
  // Settings as the editor uses them (corrected when loaded).
  double MaxHolds = 0;
  double GenesisPorts = 0;
  int StartYear = 0;
  int XannorHQ = 0;  // reloaded whenever the menu is shown
};

constexpr const char* kGameInUseText =
    "The game is in use right now (a caller or the maintenance run). Nothing was changed; please try again later.\n";

constexpr const char* kEditorVersion = "Version 1.5 -=- 05/21/91";

// Runs the editor on ktdata.dat in the current directory until X or the end
// of the input, holding the game folder all the while. Returns 1 when there
// is no data file or another program holds the game. Throws std::system_error
// on file errors.
int RunConfigEditor(ConfigEditorState& state, std::istream& in, std::ostream& out);

// The menu for record 1 as it stands, up to and including "Command: ".
std::string MenuText(const Record& config, const ConfigEditorState& state);

// Re-reads record 1, writes its two menu-time corrections (StartHolds above
// the maximum, a missing headquarters) and shows the menu.
void ShowMenu(ConfigEditorState& state, std::ostream& out);

// Carries out the command of an upper-cased key; false when the key was X.
bool RunCommand(ConfigEditorState& state, char key, std::istream& in, std::ostream& out);

}  // namespace kt
