#include "gamedata/game_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "gamedata/system_error.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

bool Writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0; }

// Checks what an open descriptor is: a regular file, with one name when it is written.
void CheckPlain(int fd, int flags, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    ThrowErrno("cannot size " + path);
  }
  if (!S_ISREG(st.st_mode) || (Writes(flags) && st.st_nlink > 1)) {
    ::close(fd);
    throw NotAPlainFileError(path);
  }
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

FolderAndName SplitGamePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

GameFolder::GameFolder(const std::string& folder) : path_(folder.empty() ? "." : folder) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno("cannot open the game folder " + path_);
}

GameFolder::~GameFolder() {
  if (fd_ >= 0) ::close(fd_);
}

GameFolder::GameFolder(GameFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

GameFolder& GameFolder::operator=(GameFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

std::string GameFolder::PathOf(const std::string& name) const {
  if (path_ == ".") return name;
  return path_.back() == '/' ? path_ + name : path_ + "/" + name;
}

std::optional<struct stat> GameFolder::Stat(const std::string& name) const {
  struct stat st;
  if (!IsPlainFileName(name) || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

std::string GameFolder::FindIgnoringCase(const std::string& name) const {
  if (!IsPlainFileName(name) || Stat(name)) return name;
  const int dup = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) return name;
  DIR* dir = ::fdopendir(dup);
  if (!dir) {
    ::close(dup);
    return name;
  }
  ::rewinddir(dir);
  std::string found = name;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    std::optional<struct stat> st = Stat(entry->d_name);
    if (st && !S_ISDIR(st->st_mode)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

int GameFolder::OpenExisting(const std::string& name, int flags) const {
  if (!IsPlainFileName(name)) throw NotAPlainFileError(PathOf(name));
  const int fd = ::openat(fd_, name.c_str(), (flags & ~O_CREAT & ~O_EXCL) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) throw NotAPlainFileError(PathOf(name));
    ThrowErrno("cannot open " + PathOf(name));
  }
  CheckPlain(fd, flags, PathOf(name));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int GameFolder::CreateNew(const std::string& name, int flags, const std::string& like) const {
  if (!IsPlainFileName(name)) throw NotAPlainFileError(PathOf(name));
  const int fd = ::openat(fd_, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return -1;
    ThrowErrno("cannot create " + PathOf(name));
  }
  try {
    TakeOwnership(fd, name, like);
  } catch (...) {
    ::close(fd);
    ::unlinkat(fd_, name.c_str(), 0);
    throw;
  }
  return fd;
}

int GameFolder::OpenOrCreate(const std::string& name, int flags) const {
  // Another program may create or remove the file between the two tries.
  for (int attempt = 0;; ++attempt) {
    int fd = OpenExisting(name, flags);
    if (fd >= 0) return fd;
    fd = CreateNew(name, flags);
    if (fd >= 0) {
      Sync();
      return fd;
    }
    if (attempt >= 8) throw NotAPlainFileError(PathOf(name));
  }
}

void GameFolder::TakeOwnership(int fd, const std::string& name, const std::string& like) const {
  struct stat model;
  std::optional<struct stat> old = like.empty() ? std::nullopt : Stat(like);
  mode_t mode;
  if (old && S_ISREG(old->st_mode)) {
    model = *old;
    mode = old->st_mode & 07777;
  } else {
    if (::fstat(fd_, &model) != 0) ThrowErrno("cannot size the game folder " + path_);
    // A new file may be read and written as the folder may; others only read it.
    mode = model.st_mode & 0664;
  }
  struct stat now;
  if (::fstat(fd, &now) != 0) ThrowErrno("cannot size " + PathOf(name));
  if ((now.st_uid != model.st_uid || now.st_gid != model.st_gid) && ::fchown(fd, model.st_uid, model.st_gid) != 0) {
    // Only root may give a file away; any other user's file stays its own.
    if (errno != EPERM || ::geteuid() == 0) ThrowErrno("cannot give " + PathOf(name) + " its owner");
  }
  if (::fchmod(fd, mode) != 0) ThrowErrno("cannot set the permissions of " + PathOf(name));
}

void GameFolder::WriteNew(const std::string& temp, const std::string& bytes, const std::string& like, bool flush) const {
  if (!IsPlainFileName(temp)) throw NotAPlainFileError(PathOf(temp));
  BeforeFileWrite();
  // A stale file (or a link planted) under the temporary name goes first;
  // the new one is then created exclusively.
  Remove(temp);
  ScopedFd out{CreateNew(temp, O_WRONLY, like)};
  if (out.fd < 0) throw NotAPlainFileError(PathOf(temp));
  try {
    WriteWhole(out.fd, bytes.data(), bytes.size(), -1, PathOf(temp));
    if (flush && ::fsync(out.fd) != 0 && errno != EINVAL) ThrowErrno("cannot write " + PathOf(temp));
  } catch (...) {
    ::unlinkat(fd_, temp.c_str(), 0);
    throw;
  }
}

void GameFolder::Rename(const std::string& from, const std::string& to) const {
  if (!IsPlainFileName(from)) throw NotAPlainFileError(PathOf(from));
  if (!IsPlainFileName(to)) throw NotAPlainFileError(PathOf(to));
  if (std::optional<struct stat> st = Stat(to); st && !S_ISREG(st->st_mode)) throw NotAPlainFileError(PathOf(to));
  BeforeFileWrite();
  if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0)
    ThrowErrno("cannot put " + PathOf(from) + " in place of " + PathOf(to));
}

void GameFolder::Replace(const std::string& name, const std::string& temp, const std::string& bytes, bool flush) const {
  if (std::optional<struct stat> st = Stat(name); st && (!S_ISREG(st->st_mode) || st->st_nlink > 1))
    throw NotAPlainFileError(PathOf(name));
  WriteNew(temp, bytes, name, flush);
  try {
    Rename(temp, name);
  } catch (...) {
    ::unlinkat(fd_, temp.c_str(), 0);
    throw;
  }
  if (flush) Sync();
}

bool GameFolder::Remove(const std::string& name) const {
  if (!IsPlainFileName(name)) throw NotAPlainFileError(PathOf(name));
  if (::unlinkat(fd_, name.c_str(), 0) == 0) return true;
  if (errno == ENOENT) return false;
  ThrowErrno("cannot remove " + PathOf(name));
}

void GameFolder::Sync() const { ::fsync(fd_); }

std::optional<std::string> GameFolder::Read(const std::string& name) const {
  ScopedFd in{OpenExisting(name, O_RDONLY)};
  if (in.fd < 0) return std::nullopt;
  std::optional<std::string> text = ReadToEnd(in.fd);
  if (!text) ThrowErrno("cannot read " + PathOf(name));
  return text;
}

std::optional<std::string> ReadToEnd(int fd, size_t max_bytes) {
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > max_bytes) return std::nullopt;
  }
}

void WriteWhole(int fd, const void* data, size_t size, off_t at, const std::string& what) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t put = at < 0 ? ::write(fd, bytes + done, size - done)
                               : ::pwrite(fd, bytes + done, size - done, at + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) ThrowErrno("cannot write " + what);
    if (put == 0) {
      errno = ENOSPC;
      ThrowErrno("cannot write " + what);
    }
    done += static_cast<size_t>(put);
  }
}

void AppendWhole(int fd, const std::string& bytes, const std::string& what) {
  struct stat st;
  if (::fstat(fd, &st) != 0) ThrowErrno("cannot size " + what);
  try {
    BeforeFileWrite();
    if (::lseek(fd, st.st_size, SEEK_SET) < 0) ThrowErrno("cannot size " + what);
    WriteWhole(fd, bytes.data(), bytes.size(), -1, what);
    if (::fdatasync(fd) != 0 && errno != EINVAL) ThrowErrno("cannot write " + what);
  } catch (...) {
    // What a full disk let through is taken back: the file ends where it did.
    if (::ftruncate(fd, st.st_size) == 0) ::fdatasync(fd);
    throw;
  }
}

}  // namespace kt
