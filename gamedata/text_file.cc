#include "gamedata/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <system_error>
#include <utility>

#include "gamedata/device_retry.h"
#include "gamedata/file_names.h"
#include "gamedata/game_folder.h"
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


// Writes `bytes` to `temp_name`, flushes it to disk and renames it over
// `path` in their folder, keeping the old file's owner and permissions. A
// failed write removes the temporary file and leaves `path` as it was.
void WriteAndRename(const std::string& path, const std::string& temp_name, const std::string& bytes) {
  const FolderAndName file = SplitGamePath(path);
  const FolderAndName temp = SplitGamePath(temp_name);
  if (temp.folder != file.folder)
    throw std::invalid_argument("a file is replaced from its own folder: " + temp_name + " for " + path);
  GameFolder(file.folder).Replace(file.name, temp.name, bytes);
}

}  // namespace

std::optional<std::string> ReadTextFileBytes(const std::string& path) {
  const FolderAndName where = SplitGamePath(GameFilePath(path));
  std::optional<GameFolder> folder;
  try {
    folder.emplace(where.folder);
  } catch (const NotAPlainFileError&) {
    throw;
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  // A file of the game folder is read only as the plain file it should be:
  // through a link planted under its name, the newspaper or the alias file
  // would be some other file, shown to callers. A file the BBS names by a
  // path (a drop file in a node's folder) may be a link it set up.
  const bool in_game_folder = where.folder == ".";
  ScopedFd in;
  if (in_game_folder) {
    try {
      in.fd = folder->OpenExisting(where.name, O_RDONLY);
    } catch (const NotAPlainFileError&) {
      throw;
    } catch (const std::system_error&) {
      return std::nullopt;
    }
  } else {
    in.fd = ::openat(folder->fd(), where.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (in.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode) || (in_game_folder && st.st_nlink > 1)) {
    if (in_game_folder) throw NotAPlainFileError(folder->PathOf(where.name));
    return std::nullopt;
  }
  return ReadToEnd(in.fd);
}

std::optional<std::vector<std::string>> ReadTextLines(const std::string& path) {
  std::optional<std::string> text = ReadTextFileBytes(path);
  if (!text) return std::nullopt;
  return SplitTextLines(*text);
}

void AppendLine(const std::string& path, const std::string& line) {
  const FolderAndName where = SplitGamePath(path);
  const GameFolder folder(where.folder);
  const std::string name = folder.FindIgnoringCase(where.name);
  RetryDeviceOperation([&] {
    ScopedFd fd{folder.OpenOrCreate(name, O_RDWR | O_APPEND)};
    struct stat st;
    if (::fstat(fd.fd, &st) != 0) ThrowErrno("cannot size " + folder.PathOf(name));
    std::string bytes;
    // A last line without its end is ended first.
    char last = '\n';
    if (st.st_size > 0 && ::pread(fd.fd, &last, 1, st.st_size - 1) != 1) ThrowErrno("cannot read " + folder.PathOf(name));
    if (last != '\n') bytes = last == '\r' ? "\n" : kLineEnd;
    bytes += line + kLineEnd;
    AppendWhole(fd.fd, bytes, folder.PathOf(name));
  });
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  const FolderAndName where = SplitGamePath(GameFilePath(path));
  std::string contents;
  for (const std::string& line : lines) contents += line + kLineEnd;
  const GameFolder folder(where.folder);
  struct stat st {};
  if (folder.InGame() || ::fstatat(folder.fd(), where.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    folder.Replace(where.name, where.name + kReplaceSuffix, contents);
    return;
  }
  // A device or a pipe the sysop named by its path (/dev/null): written as it is.
  ScopedFd fd{::openat(folder.fd(), where.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (fd.fd < 0) ThrowErrno("cannot open " + path);
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t put = ::write(fd.fd, contents.data() + done, contents.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ThrowErrno("cannot write " + path);
    done += static_cast<size_t>(put);
  }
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
    fields.push_back(std::move(field));
    if (i >= n) break;
    ++i;  // past the comma
  }
  return fields;
}

void AppendNews(const std::string& line) { AppendLine(kNewsFileName, line); }

bool IsMaintenanceWorkings(const std::string& line) {
  return line.find("Calculated Dynamic Xannor Regeneration is") != std::string::npos;
}

}  // namespace kt
