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
  const FolderAndName where = SplitGamePath(path);
  // The new file's name starts with a dot: a web server that lists the
  // folder or serves it by pattern passes over it.
  GameFolder(where.folder).Replace(where.name, "." + where.name + ".new", text);
}

}  // namespace kt
