#include "gamedata/decision_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kt {

namespace {

// The log's path, looked up once; null when there is none.
const char* LogPath() {
  static const char* const path = std::getenv("KT_DECISION_LOG");
  return path;
}

// One append per call: lines of several programs never interleave.
void Append(const std::string& text) {
  const int fd = ::open(LogPath(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t put = ::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace

void LogRealWrites(const std::vector<int>& records, const std::vector<uint64_t>& versions) {
  if (!LogPath() || records.empty()) return;
  const std::string pid = std::to_string(::getpid());
  std::string text;
  for (size_t i = 0; i < records.size() && i < versions.size(); ++i)
    text += "write " + std::to_string(records[i]) + " " + std::to_string(versions[i]) + " " + pid + "\n";
  Append(text);
}

void LogRefusal(int record, uint64_t kept, uint64_t found) {
  if (!LogPath()) return;
  Append("refuse " + std::to_string(record) + " " + std::to_string(kept) + " " + std::to_string(found) + " " +
         std::to_string(::getpid()) + "\n");
}

}  // namespace kt
