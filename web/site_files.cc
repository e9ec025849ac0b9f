#include "web/site_files.h"

#include <fstream>
#include <iterator>

#include "gamedata/game_folder.h"

namespace kt {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

void ReplaceSiteFile(const std::string& path, const std::string& text) {
  // The new file's name starts with a dot: a web server that lists the
  // folder or serves it by pattern passes over it.
  const FolderAndName page = SplitGamePath(path);
  // Pages are made anew from the game at every call: not flushed one by one.
  GameFolder(page.folder).Replace(page.name, "." + page.name + ".new", text, false);
}

}  // namespace kt
