#include "web/site_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <string>

#include "gamedata/game_folder.h"
#include "gamedata/system_error.h"

namespace kt {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  try {
    return ReadFileAt(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void ReplaceSiteFile(const std::string& path, const std::string& text) {
  const FolderAndName where = SplitGamePath(path);
  const GameFolder folder(where.folder);
  // The new file's name starts with a dot: a web server that lists the
  // folder or serves it by pattern passes over it. It names the process:
  // callers on several nodes write the pages at once, outside the action
  // lock. A page need not reach the disk before it is shown, so it is not
  // flushed as the game's files are.
  const std::string temp = "." + where.name + "." + std::to_string(::getpid()) + ".new";
  folder.Remove(temp);  // left by a killed writer
  ScopedFd fd{folder.CreateNew(temp, O_WRONLY, where.name)};
  if (fd.fd < 0) ThrowErrno("cannot create " + folder.PathOf(temp));
  try {
    WriteWhole(fd.fd, text.data(), text.size(), 0, folder.PathOf(temp));
    folder.Rename(temp, where.name);
  } catch (...) {
    folder.Remove(temp);
    throw;
  }
}

}  // namespace kt
