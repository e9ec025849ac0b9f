#pragma once
// The files of a game built anew beside the old ones: each new file is
// written under the old name + ".new" and they all replace the old ones
// only when the new game is complete, so that a run cut short at any point
// leaves the old game or the new one.

#include <string>

namespace kt {

constexpr const char* kNewFileSuffix = ".new";

// The name a fixed file has in the folder (matched without regard to case),
// or the name itself when there is none yet.
std::string GameFileName(const std::string& name);

struct NewGameFiles {
  // The game's files as named in the folder.
  std::string Data, News, Alias, Radio;

  // The files of the game in the current directory.
  static NewGameFiles InFolder();
  // Where the new file that replaces `path` is written.
  static std::string Building(const std::string& path) { return path + kNewFileSuffix; }
};

// Puts the new files on the disk and renames them over the old ones, the
// data file first: from that rename on the new game is the game. Throws
// std::system_error.
void PutNewGameInPlace(const NewGameFiles& files);

}  // namespace kt
