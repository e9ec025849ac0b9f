#include "config/config_editor.h"

#include "config/raw_keys.h"
#include "gamedata/config.h"
#include "gamedata/file_names.h"
#include "gamedata/data_file_check.h"
#include "gamedata/folder_checks.h"
#include "gamedata/game_folder.h"
#include "gamedata/game_lock.h"

namespace kt {

namespace {

constexpr const char* kYellow = "\x1b[1;33m";
constexpr const char* kNormalColour = "\x1b[0m";

// One key of the menu: from the terminal in raw mode when there is one,
// else the next byte of the input. -1 at the end of the input.
int ReadKey(ConfigEditorState& state, std::istream& in) {
  if (state.key_terminal >= 0) {
    RawKeys raw(state.key_terminal);
    return in.get();
  }
  return in.get();
}

// The editor refuses to run without a game; the empty file its own open
// created is removed again. A damaged file with some bytes is left alone.
bool OpenGame(ConfigEditorState& state, std::ostream& out) {
  const std::string path = GameFilePath(kDataFileName);
  state.file.Open(path);
  if (state.file.ByteLength() > 0) {
    // A damaged file is refused, never edited.
    if (std::optional<std::string> damage = CheckDataFile(state.file)) {
      out << '\a' << *damage << '\n' << std::flush;
      state.file.Close();
      return false;
    }
    return true;
  }
  out << '\a' << "MAIN DATA FILE NOT FOUND. PLEASE RUN KT-INIT FIRST!\n" << std::flush;
  state.file.Close();
  const GameFolder folder(".");
  folder.RemoveIfEmpty(folder.FindIgnoringCase(kDataFileName));
  return false;
}

}  // namespace

int RunConfigEditor(ConfigEditorState& state, std::istream& in, std::ostream& out) {
  // A folder without a game is left as it was: no lock file, no empty data file.
  if (!FolderHoldsGame()) {
    out << '\a' << "MAIN DATA FILE NOT FOUND. PLEASE RUN KT-INIT FIRST!\n" << NoGameText() << '\n' << std::flush;
    // An empty data file (a KT-INIT cut short at its start) is no game either.
    const GameFolder folder(".");
    folder.RemoveIfEmpty(folder.FindIgnoringCase(kDataFileName));
    return 1;
  }
  if (std::optional<std::string> refusal = UnwritableGameFiles("KTCONFIG")) {
    out << *refusal << " Nothing was changed.\n" << std::flush;
    return 1;
  }
  // The settings are never changed under a running game or maintenance run.
  std::optional<GameLock> lock = GameLock::TryTake(".");
  if (!lock) {
    out << kGameInUseText << std::flush;
    return 1;
  }
  if (state.terminal_output) out << kYellow;
  if (!OpenGame(state, out)) {
    if (state.terminal_output) out << kNormalColour << std::flush;
    return 1;
  }
  const ConfigRecord config = LoadConfig(state.file, Program::kConfigEditor);
  state.MaxHolds = config.MaxHolds;
  state.GenesisPorts = config.GenesisPorts;
  state.StartYear = config.BaseYear();
  state.XannorHQ = config.XannorSector();

  bool running = true;
  while (running) {
    ShowMenu(state, out);
    const int key = ReadKey(state, in);
    if (key < 0) break;  // the input has run dry: nothing more can be asked
    const char command = static_cast<char>(key & 223);
    out << command << "\n\n" << std::flush;
    running = RunCommand(state, command, in, out);
  }
  state.file.Close();
  if (state.terminal_output) out << kNormalColour << std::flush;
  return 0;
}

}  // namespace kt
