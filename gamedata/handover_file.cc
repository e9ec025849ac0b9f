/*
 * Writes and reads the one-line hand-over file through the game folder.
 */
#include "gamedata/handover_file.h"

#include <vector>

#include "gamedata/game_folder.h"
#include "gamedata/text_file.h"

namespace kt {

void WriteHandOver(const std::string& command_line, const std::string& path) { WriteLines(path, {command_line}); }

std::optional<std::string> ReadHandOver(const std::string& path) {
  const FolderAndName where = SplitGamePath(path);
  const std::optional<std::string> bytes = GameFolder(where.folder).Read(where.name);
  // A missing file and a zero-length one both mean "started by hand".
  if (!bytes || bytes->empty()) return std::nullopt;
  const std::vector<std::string> lines = SplitTextLines(*bytes);
  // Bytes that split into no lines give an empty string rather than nullopt.
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace kt
