#pragma once
// The files of a game built anew in memory, put in place of the old ones as
// one file set (gamedata/file_set.h): each new file is written beside its
// old one (name + ".new") and they all replace the old ones together, so
// that a run cut short at any point leaves the old game or the new one.

#include <string>

#include "gamedata/file_set.h"
#include "init/universe.h"

namespace kt {

struct NewGameFiles {
  // The game's files as named in the folder.
  std::string Data, News, Alias, Radio;

  // The files of the game in the current directory.
  static NewGameFiles InFolder();
  // Where the new file that replaces `path` is written.
  static std::string Building(const std::string& path) { return FileSet::Building(path); }
};

// Puts `game` in place of the game in the current directory: its data file,
// newspaper and alias file, and its radio file (removed when it has none).
// The signals that end a program from its terminal wait until the set is
// in place. Throws std::system_error when nothing changed (the old game
// stands), CommittedSetError when the new game is the game but a file of it
// is put in place only by the next program that opens it.
void PutNewGameInPlace(const NewGame& game);

// What a failed run tells the sysop, after the error itself.
constexpr const char* kOldGameStandsText = "The old game was left as it was.";
constexpr const char* kNewGameStandsText =
    "The new game is made; the next program that opens the game puts its last files in place.";

}  // namespace kt
