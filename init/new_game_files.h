#pragma once
// The files of a game built anew beside the old ones: each new file is
// written under the old name + ".new" and they all replace the old ones as
// one file set (gamedata/file_set.h) only when the new game is complete, so
// that a run cut short at any point leaves the old game or the new one. The
// set is made before the first new file: a run that fails removes them.

#include <string>

#include "gamedata/file_set.h"

namespace kt {

struct NewGameFiles {
  // The game's files as named in the folder.
  std::string Data, News, Alias, Radio;

  // The files of the game in the current directory.
  static NewGameFiles InFolder();
  // Where the new file that replaces `path` is written.
  static std::string Building(const std::string& path) { return FileSet::Building(path); }
};

// What a failed run tells the sysop, after the error itself.
constexpr const char* kOldGameStandsText = "The old game was left as it was.";
constexpr const char* kNewGameStandsText =
    "The new game is made; the next program that opens the game puts its last files in place.";

}  // namespace kt
