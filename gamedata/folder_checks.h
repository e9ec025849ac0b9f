#pragma once
// What every program asks of the folder it is started in before it takes
// the game's locks (which would leave ktnodes.lck behind): is there a game
// here at all, and may this user write it.

#include <optional>
#include <string>
#include <vector>

namespace kt {

class GameFolder;

// The folder holds a game: a ktdata.dat (any case) that is not empty (or
// something else by that name, which the program then names as damage).
bool FolderHoldsGame();

// The one line for a folder without a game:
// "No game in /home/bbs/korvex: run KT-INIT there first."
std::string NoGameText();

// The one-line refusal when this user cannot write the game folder or one of
// the game's files in it, or one of them is a link or not a plain file, or
// a set of files committed names what no set holds; nullopt when it can. `runner` says what the user
// runs ("the door", "KTMAINT").
std::optional<std::string> UnwritableGameFiles(const std::string& runner);

// The scoreboard bulletin the settings in the folder's data file name (the
// file the maintenance run writes it to), when it is a plain name of the
// folder; "" otherwise.
std::string SettingsBulletin(const GameFolder& folder);

// The game's files (GameFileNames and the settings' bulletin, found
// without regard to case) that are links, dangling ones included, or not
// plain files with one name: every program refuses them.
std::vector<std::string> NotPlainGameFiles(const GameFolder& folder);

// The absolute path of the current directory (for messages).
std::string CurrentFolder();

}  // namespace kt
