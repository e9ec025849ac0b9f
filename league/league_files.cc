#include "league/league_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "gamedata/game_folder.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// A descriptor closed on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void CheckName(const std::string& name) {
  if (!PlainName(name)) throw NotAPlainFileError(name);
}

}  // namespace

bool PlainName(const std::string& name) { return IsPlainFileName(name); }

std::optional<std::string> ReadSmallFile(const std::string& path, size_t max_bytes) {
  const FolderAndName at = SplitGamePath(path);
  try {
    GameFolder folder(at.folder);
    Fd in{folder.OpenExisting(at.name, O_RDONLY | O_NONBLOCK)};
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || static_cast<size_t>(st.st_size) > max_bytes) return std::nullopt;
    return ReadToEnd(in.fd, max_bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string ReadFileToRewrite(const std::string& path, size_t max_bytes) {
  const FolderAndName at = SplitGamePath(path);
  std::optional<GameFolder> opened;
  try {
    opened.emplace(at.folder);
  } catch (const NotAPlainFileError&) {
    throw;
  } catch (const std::system_error& e) {
    if (e.code().value() == ENOENT) return "";  // a league folder not made yet
    throw;
  }
  const GameFolder& folder = *opened;
  if (std::optional<struct stat> st = folder.Stat(at.name); st && static_cast<size_t>(st->st_size) > max_bytes) {
    errno = EFBIG;
    Fail("cannot rewrite " + path + ": larger than " + std::to_string(max_bytes) + " bytes");
  }
  std::optional<std::string> bytes = folder.Read(at.name);
  if (bytes && bytes->size() > max_bytes) {
    errno = EFBIG;
    Fail("cannot rewrite " + path + ": larger than " + std::to_string(max_bytes) + " bytes");
  }
  return bytes.value_or("");
}

std::vector<std::string> RegularFiles(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = nullptr;
  try {
    const GameFolder opened(folder);
    const int fd = ::fcntl(opened.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && !(dir = ::fdopendir(fd))) ::close(fd);
  } catch (const std::exception&) {
    return names;
  }
  if (!dir) return names;
  ::rewinddir(dir);  // the copy shares its place with the folder's own descriptor
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!PlainName(name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void MakeFolder(const std::string& folder) { GameFolder::Make(folder); }

void MakeOwnFolder(const std::string& folder) { GameFolder::Make(folder); }

bool WriteNewFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  GameFolder dir(folder);
  BeforeFileWrite();
  Fd out{dir.CreateNew(name, O_WRONLY)};
  if (out.fd < 0) return false;
  try {
    BeforeFileWrite();
    WriteWhole(out.fd, bytes.data(), bytes.size(), 0, dir.PathOf(name));
    if (::fsync(out.fd) != 0) Fail("cannot flush " + dir.PathOf(name));
  } catch (...) {
    dir.Remove(name);
    throw;
  }
  return true;
}

bool PublishNewFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  CheckName(name);
  const std::string own = "." + name + "." + std::to_string(::getpid());
  GameFolder dir(folder);
  dir.WriteNew(own, bytes, "");
  BeforeFileWrite();
  const bool linked = ::linkat(dir.fd(), own.c_str(), dir.fd(), name.c_str(), 0) == 0;
  const int error = errno;
  dir.Remove(own);
  if (!linked && error != EEXIST) {
    errno = error;
    Fail("cannot create " + dir.PathOf(name));
  }
  return linked;
}

std::string MoveFile(const std::string& from, const std::string& name, const std::string& to) {
  CheckName(name);
  GameFolder src(from), dst(to);
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? name : name + "." + std::to_string(n);
    if (!PlainName(target)) break;
    BeforeFileWrite();
    if (::renameat2(src.fd(), name.c_str(), dst.fd(), target.c_str(), RENAME_NOREPLACE) == 0) {
      dst.Sync();
      return target;
    }
    if (errno != EEXIST) Fail("cannot move " + src.PathOf(name) + " to " + to);
  }
  errno = EEXIST;
  Fail("no free name for " + name + " in " + to);
}

void AppendToFile(const std::string& folder, const std::string& name, const std::string& line) {
  GameFolder dir(folder);
  Fd out{dir.OpenOrCreate(name, O_WRONLY | O_APPEND)};
  AppendWhole(out.fd, line, dir.PathOf(name));
}

bool RemoveFile(const std::string& folder, const std::string& name) {
  GameFolder dir(folder);
  BeforeFileWrite();
  return dir.Remove(name);
}

}  // namespace kt
