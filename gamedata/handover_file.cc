#include "gamedata/handover_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "gamedata/text_file.h"

namespace kt {

void WriteHandOver(const std::string& command_line, const std::string& path) { WriteLines(path, {command_line}); }

std::optional<std::string> ReadHandOver(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw std::system_error(errno, std::generic_category(), "cannot look at " + path);
  }
  if (st.st_size == 0) return std::nullopt;
  auto lines = ReadTextLines(path);
  if (!lines) throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot read " + path);
  return lines->empty() ? std::string() : lines->front();
}

}  // namespace kt
