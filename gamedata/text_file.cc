#include "gamedata/text_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "gamedata/device_retry.h"

namespace kt {

namespace {
[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}
}  // namespace

std::optional<std::vector<std::string>> ReadTextLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void AppendLine(const std::string& path, const std::string& line) {
  RetryDeviceOperation([&] {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) ThrowErrno("cannot append to " + path);
    std::string out = line + kLineEnd;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) ThrowErrno("cannot write " + path);
  });
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) ThrowErrno("cannot create " + path);
  bool ok = true;
  for (const std::string& line : lines) {
    std::string out = line + kLineEnd;
    ok = ok && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  }
  ok = std::fclose(f) == 0 && ok;
  if (!ok) ThrowErrno("cannot write " + path);
}

void ReplaceFile(const std::string& path, const std::string& temp_name, const std::vector<std::string>& lines) {
  WriteLines(temp_name, lines);
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) ThrowErrno("cannot delete " + path);
  if (std::rename(temp_name.c_str(), path.c_str()) != 0) ThrowErrno("cannot rename " + temp_name);
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    while (i < n && line[i] == ' ') ++i;
    std::string field;
    if (i < n && line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) close = n;
      field = line.substr(i + 1, close - i - 1);
      i = close < n ? close + 1 : n;
      // Anything between the closing quote and the next comma is dropped.
      size_t comma = line.find(',', i);
      i = comma == std::string::npos ? n : comma;
    } else {
      size_t comma = line.find(',', i);
      size_t end = comma == std::string::npos ? n : comma;
      field = line.substr(i, end - i);
      while (!field.empty() && field.back() == ' ') field.pop_back();
      i = end;
    }
    fields.push_back(field);
    if (i >= n) break;
    ++i;  // past the comma
  }
  return fields;
}

void AppendNews(const std::string& line) { AppendLine(kNewsFileName, line); }

}  // namespace kt
