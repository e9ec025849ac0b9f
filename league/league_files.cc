/*
 * Carries out KTLEAGUE's file work through GameFolder and POSIX calls made relative to an open
 * folder descriptor. Reading helpers return nullopt or an empty result on failure. Writes, moves
 * and appends throw std::system_error through Fail, and Fd closes descriptors on every way out.
 * Most steps that change the disk call BeforeFileWrite first. MoveEntry falls back to copying and
 * then unlinking when a rename crosses file systems, guarded by the inode of the file read
 * earlier.
 */
#include "league/league_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "gamedata/game_folder.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

// Uses errno as it stands at the call, so callers with no failed system call behind them set it
// first, as with EFBIG below.
[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// A descriptor closed on every way out.
struct Fd {
  // A negative value means nothing is open, and the destructor then closes nothing.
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
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    Fd in{folder.OpenExisting(at.name, O_RDONLY | O_NONBLOCK)};
    struct stat st {};
    // The size is checked before reading, and ReadToEnd is capped at max_bytes again in case the
    // file grows meanwhile.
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
    // NotAPlainFileError is caught first and rethrown as is, so the ENOENT test below never sees
    // it.
    opened.emplace(at.folder);
  } catch (const NotAPlainFileError&) {
    throw;
  } catch (const std::system_error& e) {
    if (e.code().value() == ENOENT) return "";  // a league folder not made yet
    throw;
  }
  const GameFolder& folder = *opened;
  // The size is checked from stat and again on the bytes read, because the file can change between
  // the two. A missing file yields "".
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
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // used and GameFolder keeps its own. If fdopendir fails, the duplicate is closed here.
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
    // dirfd(dir) is used because `opened` is already gone. AT_SYMLINK_NOFOLLOW keeps a link to a
    // regular file out of the list.
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void MakeFolder(const std::string& folder) { GameFolder::Make(folder); }

void MakeOwnFolder(const std::string& folder) { GameFolder::Make(folder); }

// Returns false when CreateNew yields no descriptor. Any failure after that removes the partial
// file before rethrowing.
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
  // The private name is made from the process id; "lock" written by pid 42 becomes ".lock.42".
  const std::string own = "." + name + "." + std::to_string(::getpid());
  GameFolder dir(folder);
  dir.WriteNew(own, bytes, "", false);
  BeforeFileWrite();
  // linkat fails with EEXIST when the name exists, so the name appears only once its contents are
  // complete. errno is saved because Remove may change it.
  const bool linked = ::linkat(dir.fd(), own.c_str(), dir.fd(), name.c_str(), 0) == 0;
  const int error = errno;
  dir.Remove(own);
  if (!linked && error != EEXIST) {
    errno = error;
    Fail("cannot create " + dir.PathOf(name));
  }
  return linked;
}

void MoveInto(const GameFolder& from, const std::string& name, const GameFolder& to) {
  CheckName(name);
  BeforeFileWrite();
  // renameat replaces any file already called `name` in `to`.
  if (::renameat(from.fd(), name.c_str(), to.fd(), name.c_str()) != 0)
    Fail("cannot move " + from.PathOf(name) + " to " + to.path());
}

std::vector<FolderEntry> FolderEntries(const std::string& folder) {
  const GameFolder dir(folder);
  const int fd = ::fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0);
  DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!d) {
    if (fd >= 0) ::close(fd);
    Fail("cannot read the folder " + folder);
  }
  std::vector<FolderEntry> entries;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{name, {}};
    // fstatat uses dir.fd() so the information comes from the same folder that readdir lists.
    if (::fstatat(dir.fd(), name.c_str(), &entry.Stat, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    entries.push_back(entry);
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
  return entries;
}

std::string ShownFileName(const std::string& name) {
  std::string shown;
  for (unsigned char c : name) {
    // Bytes of 0x80 and above are kept; "a\nb" is shown as "a\x0ab".
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

std::string SafeFileName(const std::string& name) {
  std::string safe;
  for (unsigned char c : name) safe += (c < 0x20 || c == 0x7F || c == '/') ? '_' : static_cast<char>(c);
  // Cut to 200 bytes after the replacements. An empty result becomes "unnamed", "." becomes
  // "unnamed." and ".." becomes "unnamed..".
  if (safe.size() > 200) safe.resize(200);
  if (safe.empty() || safe == "." || safe == "..") safe = "unnamed" + safe;
  return safe;
}

std::optional<std::string> MoveEntry(const GameFolder& from, const std::string& name, const GameFolder& to,
                                     ReadContents read) {
  const std::string base = SafeFileName(name);
  // Tries base, base.1 up to base.999. RENAME_NOREPLACE makes a taken name fail with EEXIST
  // instead of being replaced.
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? base : base + "." + std::to_string(n);
    BeforeFileWrite();
    if (::renameat2(from.fd(), name.c_str(), to.fd(), target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    if (errno == EXDEV && read.Bytes) {
      // Another file system: a copy, then the old name goes, if it is still the file read.
      struct stat st {};
      // The copy goes ahead only when `name` still has the inode that was read, so bytes from one
      // file never stand in for another.
      if (::fstatat(from.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != read.Inode) return std::nullopt;
      Fd out{to.CreateNew(target, O_WRONLY)};
      // A target name taken during CreateNew moves on to the next name.
      if (out.fd < 0) continue;
      try {
        WriteWhole(out.fd, read.Bytes->data(), read.Bytes->size(), 0, to.PathOf(target));
        if (::fsync(out.fd) != 0) Fail("cannot flush " + to.PathOf(target));
      } catch (...) {
        ::unlinkat(to.fd(), target.c_str(), 0);
        throw;
      }
      // When the old name cannot be removed, the copy is deleted so the file is not left in both
      // folders, and the unlink's errno is restored for the caller.
      if (::unlinkat(from.fd(), name.c_str(), 0) != 0) {
        const int error = errno;
        ::unlinkat(to.fd(), target.c_str(), 0);
        errno = error;
        return std::nullopt;
      }
      return target;
    }
    // EXDEV with no bytes read ends here as nullopt.
    if (errno == EXDEV || errno == EACCES || errno == EPERM || errno == EROFS || errno == EBUSY || errno == ENOENT)
      return std::nullopt;
    Fail("cannot move " + from.PathOf(ShownFileName(name)) + " to " + to.path());
  }
  errno = EEXIST;
  Fail("no free name for " + base + " in " + to.path());
}

void AppendToFile(const std::string& folder, const std::string& name, const std::string& lines, bool flush) {
  GameFolder dir(folder);
  if (flush) {
    // Opened or created, then written whole by AppendWhole.
    Fd out{dir.OpenOrCreate(name, O_WRONLY | O_APPEND)};
    AppendWhole(out.fd, lines, dir.PathOf(name));
    return;
  }
  // Nothing of it flushed, not even a new name in the folder.
  Fd out{dir.OpenExisting(name, O_WRONLY | O_APPEND)};
  // Open, else create, else open again for a file another process created in between.
  if (out.fd < 0) out.fd = dir.CreateNew(name, O_WRONLY | O_APPEND);
  if (out.fd < 0) out.fd = dir.OpenExisting(name, O_WRONLY | O_APPEND);
  if (out.fd < 0) Fail("cannot open " + dir.PathOf(name));
  struct stat st {};
  // The size before writing is kept so that a failed write can truncate the file back to it.
  if (::fstat(out.fd, &st) != 0) Fail("cannot size " + dir.PathOf(name));
  try {
    BeforeFileWrite();
    WriteWhole(out.fd, lines.data(), lines.size(), -1, dir.PathOf(name));
  } catch (...) {
    // What a full disk let through is taken back: the file ends where it did.
    if (::ftruncate(out.fd, st.st_size) != 0) {}
    throw;
  }
}

bool RemoveFile(const std::string& folder, const std::string& name) {
  // Returns whatever dir.Remove reports.
  GameFolder dir(folder);
  BeforeFileWrite();
  return dir.Remove(name);
}

}  // namespace kt
