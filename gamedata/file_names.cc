#include "gamedata/file_names.h"

#include <strings.h>

#include <filesystem>

namespace kt {

namespace fs = std::filesystem;

std::optional<std::string> FindFileIgnoringCase(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_regular_file(name, ec)) return name;
  fs::path path(name);
  fs::path dir = path.parent_path();
  std::string base = path.filename().string();
  if (base.empty()) return std::nullopt;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    std::string candidate = entry.path().filename().string();
    if (::strcasecmp(candidate.c_str(), base.c_str()) == 0 && entry.is_regular_file(ec))
      return dir.empty() ? candidate : (dir / candidate).string();
  }
  return std::nullopt;
}

std::string GameFilePath(const std::string& name) {
  std::error_code ec;
  if (name.empty() || fs::exists(fs::symlink_status(name, ec))) return name;
  return FindFileIgnoringCase(name).value_or(name);
}

}  // namespace kt
