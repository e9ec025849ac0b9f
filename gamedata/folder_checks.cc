#include "gamedata/folder_checks.h"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_folder.h"
#include "gamedata/radio_file.h"
#include "gamedata/record.h"
#include "gamedata/system_error.h"
#include "gamedata/text_file.h"

namespace kt {

std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

bool FolderHoldsGame() {
  try {
    // Anything by the data file's name but an empty file counts: the
    // program then names what is wrong with it.
    const GameFolder folder(".");
    const std::optional<struct stat> st = folder.Stat(folder.FindIgnoringCase(kDataFileName));
    return st && !(S_ISREG(st->st_mode) && st->st_size == 0);
  } catch (const std::exception&) {
    return false;
  }
}

std::string NoGameText() { return "No game in " + CurrentFolder() + ": run KT-INIT there first."; }

std::string SettingsBulletin(const GameFolder& folder) {
  try {
    ScopedFd in{folder.OpenExisting(folder.FindIgnoringCase(kDataFileName), O_RDONLY)};
    Record first;
    if (in.fd < 0 || ::pread(in.fd, first.bytes.data(), kRecordSize, 0) != kRecordSize) return "";
    // As the maintenance run names it (the game names no other: an empty
    // path is its KTSCORE.ASC, a default of every set).
    const std::string path = DecodeConfig(first).ScoreboardPath;
    const std::string file = ScoreboardFileName(path.empty() ? "NUL" : path);
    return IsPlainFileName(file) ? file : "";
  } catch (const std::exception&) {
    return "";
  }
}

std::vector<std::string> NotPlainGameFiles(const GameFolder& folder) {
  std::vector<std::string> names = GameFileNames();
  if (const std::string bulletin = SettingsBulletin(folder); !bulletin.empty()) names.push_back(bulletin);
  // One look through the folder finds every game file in any case.
  std::vector<std::string> found;
  for (const std::string& entry : folder.Names()) {
    const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return ::strcasecmp(name.c_str(), entry.c_str()) == 0;
    });
    const std::optional<struct stat> st = listed ? folder.Stat(entry) : std::nullopt;
    if (st && (!S_ISREG(st->st_mode) || st->st_nlink > 1)) found.push_back(entry);
  }
  return found;
}

std::optional<std::string> UnwritableGameFiles(const std::string& runner) {
  const passwd* user = ::getpwuid(::geteuid());
  const std::string who = "user " + (user ? std::string(user->pw_name) : std::to_string(::geteuid()));
  if (::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) != 0)
    return "The game folder " + CurrentFolder() + " is not writable by " + who + ", who runs " + runner +
           ": give that user write access to it.";
  try {
    const GameFolder folder(".");
    // Read or written through a link, a game file would be another file
    // than the game's; a dangling link is a link too.
    if (const std::vector<std::string> planted = NotPlainGameFiles(folder); !planted.empty())
      return NotAPlainFileError(planted.front()).what();
    if (std::optional<std::string> forged = FileSetRefusal(".")) return forged;
    for (const char* name : {kDataFileName, kAliasFileName, kNewsFileName, kRadioFileName}) {
      const std::string present = folder.FindIgnoringCase(name);
      if (folder.Stat(present) && ::faccessat(folder.fd(), present.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
        return "The game file " + present + " is not writable by " + who + ", who runs " + runner +
               ": give that user write access to it.";
    }
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace kt
