#include "gamedata/folder_checks.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/game_folder.h"
#include "gamedata/radio_file.h"
#include "gamedata/alias_file.h"
#include "gamedata/text_file.h"

namespace kt {

std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

bool FolderHoldsGame() {
  // Anything by the data file's name but an empty file counts: the program
  // then names what is wrong with it.
  struct stat st {};
  if (::lstat(kDataFileName, &st) == 0 && !(S_ISREG(st.st_mode) && st.st_size == 0)) return true;
  const std::optional<std::string> path = FindFileIgnoringCase(kDataFileName);
  return path && ::stat(path->c_str(), &st) == 0 && st.st_size > 0;
}

std::string NoGameText() { return "No game in " + CurrentFolder() + ": run KT-INIT there first."; }

std::optional<std::string> UnwritableGameFiles(const std::string& runner) {
  const passwd* user = ::getpwuid(::geteuid());
  const std::string who = "user " + (user ? std::string(user->pw_name) : std::to_string(::geteuid()));
  if (::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) != 0)
    return "The game folder " + CurrentFolder() + " is not writable by " + who + ", who runs " + runner +
           ": give that user write access to it.";
  for (const char* name : {kDataFileName, kAliasFileName, kNewsFileName, kRadioFileName}) {
    const std::optional<std::string> path = FindFileIgnoringCase(name);
    // Read through a link, a game file would be another file than the game's.
    struct stat st;
    if (path && ::lstat(path->c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_nlink > 1))
      return NotAPlainFileError(*path).what();
    if (path && ::faccessat(AT_FDCWD, path->c_str(), R_OK | W_OK, AT_EACCESS) != 0)
      return "The game file " + *path + " is not writable by " + who + ", who runs " + runner +
             ": give that user write access to it.";
  }
  return std::nullopt;
}

}  // namespace kt
