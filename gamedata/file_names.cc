#include "gamedata/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <exception>

#include "gamedata/alias_file.h"
#include "gamedata/callers_online.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/file_set.h"
#include "gamedata/game_folder.h"
#include "gamedata/game_lock.h"
#include "gamedata/handover_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

// `name` in `folder` again as a path: "ktdata.dat", or "a/ktdata.dat".
std::string Joined(const FolderAndName& where, const std::string& name) {
  if (where.folder == ".") return name;
  return where.folder == "/" ? "/" + name : where.folder + "/" + name;
}

}  // namespace

std::vector<std::string> GameFileNames() {
  std::vector<std::string> names;
  // The files replaced as sets, or by writing a new file beside them.
  for (const char* name : {kDataFileName, kAliasFileName, kNewsFileName, kRadioFileName, kDefaultBulletinName})
    for (const char* suffix : {"", kFileSetSuffix, kReplaceSuffix, kAppendSuffix})
      names.push_back(std::string(name) + suffix);
  names.push_back(JournalPath(kDataFileName));
  names.push_back(kFileSetManifestName);
  names.push_back(std::string(kFileSetManifestName) + kFileSetSuffix);
  for (const char* name : {kNodeLockFileName, kCallersFileName, kHandOverFileName, kErrorLogName, kLockoutFileName,
                           kLeagueConfigName, kLeagueKeyName})
    names.push_back(name);
  return names;
}

std::optional<std::string> FindFileIgnoringCase(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const FolderAndName where = SplitGamePath(name);
  if (where.name.empty()) return std::nullopt;
  try {
    // The folder is opened as every game folder is: no link below the game folder.
    const GameFolder folder(where.folder);
    const std::string found = folder.FindIgnoringCase(where.name);
    // A name is found by what it points to; opening it decides whether a
    // link may stand there.
    struct stat st;
    if (::fstatat(folder.fd(), found.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Joined(where, found);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string GameFilePath(const std::string& name) {
  if (name.empty()) return name;
  const FolderAndName where = SplitGamePath(name);
  try {
    const GameFolder folder(where.folder);
    return Joined(where, folder.FindIgnoringCase(where.name));
  } catch (const std::exception&) {
    return name;
  }
}

}  // namespace kt
