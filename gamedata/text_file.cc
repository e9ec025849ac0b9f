#include "gamedata/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "gamedata/device_retry.h"
#include "gamedata/file_names.h"
#include "gamedata/write_hook.h"
#include "gamedata/system_error.h"

namespace kt {

std::vector<std::string> SplitTextLines(std::string_view text) {
  const char end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find(end, start);
    std::string_view line = text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  return lines;
}

namespace {

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(GameFilePath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Writes `bytes` to `temp_name`, flushes it to disk and renames it over
// `path`, keeping the old file's permissions. A failed write removes the
// temporary file and leaves `path` as it was.
void WriteAndRename(const std::string& path, const std::string& temp_name, const std::string& bytes) {
  struct stat st {};
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  BeforeFileWrite();
  int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) ThrowErrno("cannot create " + temp_name);
  struct RemoveUnlessRenamed {
    const std::string& name;
    bool renamed = false;
    ~RemoveUnlessRenamed() {
      if (!renamed) ::unlink(name.c_str());
    }
  } temp{temp_name};
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      ThrowErrno("cannot write " + temp_name);
    }
    done += static_cast<size_t>(put);
  }
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    ThrowErrno("cannot flush " + temp_name);
  }
  if (::close(fd) != 0) ThrowErrno("cannot write " + temp_name);
  BeforeFileWrite();
  if (std::rename(temp_name.c_str(), path.c_str()) != 0) ThrowErrno("cannot rename " + temp_name);
  temp.renamed = true;
}

}  // namespace

std::optional<std::vector<std::string>> ReadTextLines(const std::string& path) {
  std::optional<std::string> text = ReadWhole(path);
  if (!text) return std::nullopt;
  return SplitTextLines(*text);
}

void AppendLine(const std::string& path, const std::string& line) {
  const std::string file = GameFilePath(path);
  std::string contents;
  if (::access(file.c_str(), F_OK) == 0) {
    std::optional<std::string> old = ReadWhole(file);
    if (!old) ThrowErrno("cannot read " + path);
    contents = std::move(*old);
  }
  // A last line without its end is ended first.
  if (!contents.empty() && contents.back() != '\n') contents += contents.back() == '\r' ? "\n" : kLineEnd;
  contents += line + kLineEnd;
  RetryDeviceOperation([&] { WriteAndRename(file, file + kAppendSuffix, contents); });
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  const std::string file = GameFilePath(path);
  std::string contents;
  for (const std::string& line : lines) contents += line + kLineEnd;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
    WriteAndRename(file, file + kReplaceSuffix, contents);
    return;
  }
  // Not a plain file (a device or a pipe the sysop named): written as it is.
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) ThrowErrno("cannot create " + path);
  bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) ThrowErrno("cannot write " + path);
}

void ReplaceFile(const std::string& path, const std::string& temp_name, const std::vector<std::string>& lines) {
  std::string contents;
  for (const std::string& line : lines) contents += line + kLineEnd;
  WriteAndRename(GameFilePath(path), GameFilePath(temp_name), contents);
}

void ReplaceFileBytes(const std::string& path, const std::string& temp_name, const std::string& bytes) {
  WriteAndRename(GameFilePath(path), GameFilePath(temp_name), bytes);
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
