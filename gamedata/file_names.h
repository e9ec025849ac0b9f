#pragma once
// The game's files are found by name without regard to case (a sysop may
// have copied them as KTDATA.DAT, KTNAME.DAT, ...); a file that does not
// exist yet is created by the name the game lists. Every program opens its
// files through GameFilePath, directly or through the file operations of
// gamedata/ that call it.

#include <optional>
#include <string>

namespace kt {

// The path of an existing file whose name matches `name` without regard to
// case (the exact name first), in the directory the name gives; nullopt
// when there is none.
std::optional<std::string> FindFileIgnoringCase(const std::string& name);

// The path to open for `name`: the existing file it matches without regard
// to case, or `name` itself when there is none (so a new file gets the
// listed name).
std::string GameFilePath(const std::string& name);

}  // namespace kt
