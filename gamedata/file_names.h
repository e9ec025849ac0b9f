#pragma once
// The game's files are found by name without regard to case (a sysop may
// have copied them as KTDATA.DAT, KTNAME.DAT, ...); a file that does not
// exist yet is created by the name the game lists. Every program opens its
// files through GameFilePath, directly or through the file operations of
// gamedata/ that call it.

#include <optional>
#include <string>
#include <vector>

namespace kt {

// Files of the game folder kept by the door and the sysop's tools.
constexpr const char* kErrorLogName = "ERRORS.DOR";
constexpr const char* kLockoutFileName = "lockout.dat";
constexpr const char* kLeagueConfigName = "ktleague.cfg";
constexpr const char* kLeagueKeyName = "ktleague.key";  // this BBS's signing key
// The league's own folder in the game folder.
constexpr const char* kLeagueFolderName = "league";

// Every file the programs keep in the game folder by a fixed name, and the
// new and temporary files they write beside them: no link, folder or other
// entry may stand under any of these names. The scoreboard bulletin the
// settings name comes on top (it may be any name).
std::vector<std::string> GameFileNames();

// The path of an existing file whose name matches `name` without regard to
// case (the exact name first), in the directory the name gives; nullopt
// when there is none.
std::optional<std::string> FindFileIgnoringCase(const std::string& name);

// The path to open for `name`: the existing file it matches without regard
// to case, or `name` itself when there is none (so a new file gets the
// listed name).
std::string GameFilePath(const std::string& name);

}  // namespace kt
