/*
 * Opens a folder by walking its path one part at a time and then does every file operation
 * relative to that open descriptor with openat-family calls, mostly with O_NOFOLLOW, so a game
 * file's name never reaches through a link. Walk starts from the current directory, which is the
 * game folder. It records the owner, group and mode of the game folder, or of the last folder
 * reached outside it, and MakeFolderAt and TakeOwnership give those to new folders and files.
 * Writing goes through WriteOut: the temporary name is removed, created anew exclusively with the
 * owner and mode of the file it replaces, and written whole. WriteNew and WriteNewUnflushed choose
 * how it is flushed, and Replace renames it over the old name.
 */
#include "gamedata/game_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "gamedata/system_error.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

// A read-only open with O_TRUNC still changes the file, so it counts as a write and the one-name
// rule applies to it.
bool Writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0; }

// Checks what an open descriptor is: a regular file, with one name when it is written.
void CheckPlain(int fd, int flags, const std::string& path) {
  struct stat st;
  // The descriptor is closed before throwing because the caller never receives it; errno is saved
  // across close so the message reports fstat's error.
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    ThrowErrno("cannot size " + path);
  }
  // A file with a second hard link, written through this name, would change the other name's file
  // too; reading through such a name is allowed.
  if (!S_ISREG(st.st_mode) || (Writes(flags) && st.st_nlink > 1)) {
    ::close(fd);
    throw NotAPlainFileError(path);
  }
}

}  // namespace

// A single directory entry: "ktdata.dat" passes, while "", "a/b", ".." and names with control
// bytes fail. Callers use this before every openat, so no name can climb out of the folder.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// "/games/kt.dat" gives {"/games", "kt.dat"}, "/kt.dat" gives {"/", "kt.dat"}, and a bare "kt.dat"
// gives {".", "kt.dat"}.
FolderAndName SplitGamePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// An empty path means the game folder itself; unlike Make, a missing folder on the way is an error
// here.
GameFolder::GameFolder(const std::string& folder) { Walk(folder.empty() ? "." : folder, false); }

GameFolder GameFolder::Make(const std::string& folder) {
  GameFolder made{Unopened{}};
  made.Walk(folder.empty() ? "." : folder, true);
  return made;
}

namespace {

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the folder `part` of `at` for walking on (O_PATH: a folder that may
// be passed but not listed is passed), following a link only when `follow`.
// -1 with errno set when it fails.
int OpenPart(int at, const std::string& part, bool follow) {
  return ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
}

}  // namespace

// Both `here` and `at` always describe the folder reached so far, which starts at "/" or the
// current directory.
void GameFolder::Walk(const std::string& path, bool make) {
  path_ = path;
  struct stat game;
  // The game folder is the current directory; its device and inode tell later whether the walk is
  // inside it.
  if (::stat(".", &game) != 0) ThrowErrno("cannot open the game folder");
  const bool absolute = path.front() == '/';
  ScopedFd at{::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC)};
  if (at.fd < 0) ThrowErrno("cannot open the folder " + path);
  struct stat here;
  if (::fstat(at.fd, &here) != 0) ThrowErrno("cannot open the folder " + path);
  // Below the game folder nothing is followed; `depth` counts the folders
  // passed into since it, so that ".." back out of them stays inside.
  bool inside = SameEntry(here, game);
  int depth = 0;
  // The mask keeps setgid and everything but write for others, so new folders never become
  // world-writable or sticky.
  owner_uid_ = game.st_uid, owner_gid_ = game.st_gid, folder_mode_ = game.st_mode & 02775;
  std::string shown = absolute ? "/" : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    shown += (shown.empty() || shown.back() == '/' ? "" : "/") + part;
    // A ".." at depth 0 leaves the game folder, and links are followed from there on; deeper, it
    // only steps back one level. For "sub/../x": "sub" raises depth to 1, ".." lowers it to 0, and
    // "x" raises it to 1 again.
    if (part == "..") {
      if (inside && depth == 0) inside = false;
      else if (inside) --depth;
    } else if (inside) {
      ++depth;
    }
    // Only parts inside the game folder are opened without following, so a link there fails with
    // ELOOP or ENOTDIR and is reported as not a plain file.
    const bool follow = !inside || part == "..";
    int next = OpenPart(at.fd, part, follow);
    if (next < 0 && errno == ENOENT && make && part != "..") {
      // Outside the game folder a folder is made as any other program makes one.
      MakeFolderAt(at.fd, part, shown, inside);
      next = OpenPart(at.fd, part, follow);
    }
    if (next < 0) {
      if (!follow && (errno == ELOOP || errno == ENOTDIR)) throw NotAPlainFileError(shown);
      ThrowErrno("cannot open the folder " + shown);
    }
    ::close(at.fd);
    at.fd = next;
    if (::fstat(at.fd, &here) != 0) ThrowErrno("cannot open the folder " + shown);
    if (!S_ISDIR(here.st_mode)) throw NotAPlainFileError(shown);
    // A path that leaves and re-enters the game folder, for instance by its absolute path, is
    // inside again from that point with depth 0.
    if (SameEntry(here, game)) inside = true, depth = 0;
  }
  in_game_ = inside;
  // Outside the game folder, new folders and files take the owner and mode of the folder the walk
  // ended in.
  if (!inside) owner_uid_ = here.st_uid, owner_gid_ = here.st_gid, folder_mode_ = here.st_mode & 02775;
  // The walk used O_PATH descriptors, which cannot be listed or flushed, so the final folder is
  // reopened for reading.
  fd_ = ::openat(at.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno("cannot open the game folder " + path_);
}

// Every part must be a plain name, so ".." and links are refused and the result stays below this
// folder; the owner and mode are inherited unchanged.
GameFolder GameFolder::Folder(const std::string& relative, bool make) const {
  GameFolder sub{Unopened{}};
  sub.path_ = path_;
  sub.in_game_ = in_game_;
  sub.owner_uid_ = owner_uid_, sub.owner_gid_ = owner_gid_, sub.folder_mode_ = folder_mode_;
  // A duplicate lets the new GameFolder close its own descriptor without touching this one's.
  sub.fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (sub.fd_ < 0) ThrowErrno("cannot open the folder " + path_);
  size_t start = 0;
  while (start <= relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    const std::string shown = sub.PathOf(part);
    if (!IsPlainFileName(part)) throw NotAPlainFileError(shown);
    int next = ::openat(sub.fd_, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && make) {
      sub.MakeFolderAt(sub.fd_, part, shown, true);
      next = ::openat(sub.fd_, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0 && (errno == ELOOP || errno == ENOTDIR)) throw NotAPlainFileError(shown);
    if (next < 0) ThrowErrno("cannot open the folder " + shown);
    ::close(sub.fd_);
    sub.fd_ = next;
    sub.path_ = shown;
  }
  return sub;
}

bool GameFolder::MakeNewFolder(const std::string& name) const {
  if (!IsPlainFileName(name)) throw NotAPlainFileError(PathOf(name));
  return MakeFolderAt(fd_, name, PathOf(name), true);
}

// An owned folder is made 0700, so no other user can enter it before it gets its owner, group and
// folder_mode_; an unowned one is 0755 under the umask. Returns false when the name already
// exists.
bool GameFolder::MakeFolderAt(int at, const std::string& name, const std::string& shown, bool owned) const {
  BeforeFileWrite();
  if (::mkdirat(at, name.c_str(), owned ? 0700 : 0755) != 0) {
    if (errno == EEXIST) return false;  // there already, or made meanwhile by another program
    ThrowErrno("cannot make the folder " + shown);
  }
  if (owned) {
    ScopedFd made{::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat now;
    if (made.fd < 0 || ::fstat(made.fd, &now) != 0) ThrowErrno("cannot make the folder " + shown);
    // Only root may give a folder away; for any other user an EPERM from fchown is accepted and
    // the folder stays its maker's.
    if ((now.st_uid != owner_uid_ || now.st_gid != owner_gid_) && ::fchown(made.fd, owner_uid_, owner_gid_) != 0 &&
        (errno != EPERM || ::geteuid() == 0))
      ThrowErrno("cannot give the folder " + shown + " its owner");
    if (::fchmod(made.fd, folder_mode_) != 0) ThrowErrno("cannot set the permissions of the folder " + shown);
  }
  // The new name is made durable in the folder that holds it.
  ScopedFd parent{::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // EINVAL is tolerated because some filesystems cannot flush a folder.
  if (parent.fd >= 0 && ::fsync(parent.fd) != 0 && errno != EINVAL) ThrowErrno("cannot flush the folder holding " + shown);
  return true;
}

GameFolder::~GameFolder() {
  if (fd_ >= 0) ::close(fd_);
}

// The moved-from object is left with -1 so that its destructor closes nothing.
GameFolder::GameFolder(GameFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      in_game_(other.in_game_),
      owner_uid_(other.owner_uid_),
      owner_gid_(other.owner_gid_),
      folder_mode_(other.folder_mode_) {}

GameFolder& GameFolder::operator=(GameFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    in_game_ = other.in_game_;
    owner_uid_ = other.owner_uid_, owner_gid_ = other.owner_gid_, folder_mode_ = other.folder_mode_;
  }
  return *this;
}

// Builds a name for messages: "." adds no prefix, and "/" gives "/name" without a doubled slash.
std::string GameFolder::PathOf(const std::string& name) const {
  if (path_ == ".") return name;
  return path_.back() == '/' ? path_ + name : path_ + "/" + name;
}

// Like lstat: a link is described, not followed, and an invalid name gives nullopt instead of
// throwing.
std::optional<struct stat> GameFolder::Stat(const std::string& name) const {
  struct stat st;
  if (!IsPlainFileName(name) || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

// An exact match wins; otherwise the first listed entry that matches without regard to case and is
// not a folder. When nothing matches, the name comes back as asked, so the caller's open then
// finds no file.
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

std::vector<std::string> GameFolder::Names() const {
  const int dup = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  DIR* dir = dup >= 0 ? ::fdopendir(dup) : nullptr;
  if (!dir) {
    if (dup >= 0) ::close(dup);
    ThrowErrno("cannot read the folder " + path_);
  }
  ::rewinddir(dir);  // the copy shares its place with this descriptor
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

int GameFolder::OpenExisting(const std::string& name, int flags) const {
  if (!IsPlainFileName(name)) throw NotAPlainFileError(PathOf(name));
  // O_CREAT and O_EXCL are stripped so this never creates. O_NONBLOCK keeps a FIFO from blocking
  // the open (it gives ENXIO or fails CheckPlain) and is cleared afterwards. Returns -1 only when
  // the file is missing.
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
  // The file is made 0600, so it is private until TakeOwnership sets its real owner and mode.
  // Returns -1 when the name already exists.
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

int GameFolder::OpenOrCreate(const std::string& name, int flags, bool flush_name) const {
  // Another program may create or remove the file between the two tries.
  for (int attempt = 0;; ++attempt) {
    int fd = OpenExisting(name, flags);
    if (fd >= 0) return fd;
    fd = CreateNew(name, flags);
    if (fd >= 0) {
      if (flush_name) Sync();
      return fd;
    }
    if (attempt >= 8) throw NotAPlainFileError(PathOf(name));
  }
}

void GameFolder::TakeOwnership(int fd, const std::string& name, const std::string& like) const {
  // With a regular `like`, its owner, group and all mode bits are copied. Otherwise the owner of
  // Walk is used, with the folder's mode masked to 0664: a 0775 folder gives 0664, and a 0755
  // folder gives 0644.
  std::optional<struct stat> old = like.empty() ? std::nullopt : Stat(like);
  uid_t uid = owner_uid_;
  gid_t gid = owner_gid_;
  mode_t mode;
  if (old && S_ISREG(old->st_mode)) {
    uid = old->st_uid, gid = old->st_gid;
    mode = old->st_mode & 07777;
  } else {
    struct stat folder;
    if (::fstat(fd_, &folder) != 0) ThrowErrno("cannot size the folder " + path_);
    // A new file may be read and written as the folder may; others only read it.
    mode = folder.st_mode & 0664;
  }
  struct stat now;
  if (::fstat(fd, &now) != 0) ThrowErrno("cannot size " + PathOf(name));
  if ((now.st_uid != uid || now.st_gid != gid) && ::fchown(fd, uid, gid) != 0) {
    // Only root may give a file away; any other user's file stays its own.
    if (errno != EPERM || ::geteuid() == 0) ThrowErrno("cannot give " + PathOf(name) + " its owner");
  }
  if (::fchmod(fd, mode) != 0) ThrowErrno("cannot set the permissions of " + PathOf(name));
}

ScopedFd GameFolder::WriteOut(const std::string& temp, std::string_view bytes, const std::string& like) const {
  if (!IsPlainFileName(temp)) throw NotAPlainFileError(PathOf(temp));
  BeforeFileWrite();
  // A stale file (or a link planted) under the temporary name goes first;
  // the new one is then created exclusively.
  Remove(temp);
  ScopedFd out{CreateNew(temp, O_WRONLY, like)};
  if (out.fd < 0) throw NotAPlainFileError(PathOf(temp));
  try {
    // A partly written file is unlinked so that no truncated temporary is left behind.
    WriteWhole(out.fd, bytes.data(), bytes.size(), -1, PathOf(temp));
  } catch (...) {
    ::unlinkat(fd_, temp.c_str(), 0);
    throw;
  }
  return out;
}

ScopedFd GameFolder::WriteNewUnflushed(const std::string& temp, std::string_view bytes,
                                       const std::string& like) const {
  ScopedFd out = WriteOut(temp, bytes, like);
  // Only a hint: the flush that follows is what makes the file durable.
  ::sync_file_range(out.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return out;
}

void GameFolder::WriteNew(const std::string& temp, const std::string& bytes, const std::string& like, bool flush) const {
  ScopedFd out = WriteOut(temp, bytes, like);
  // EINVAL is accepted for filesystems that cannot flush; any other failure removes the temporary
  // file before throwing.
  if (flush && ::fsync(out.fd) != 0 && errno != EINVAL) {
    const int error = errno;
    ::unlinkat(fd_, temp.c_str(), 0);
    errno = error;
    ThrowErrno("cannot write " + PathOf(temp));
  }
}

void GameFolder::Rename(const std::string& from, const std::string& to) const {
  if (!IsPlainFileName(from)) throw NotAPlainFileError(PathOf(from));
  if (!IsPlainFileName(to)) throw NotAPlainFileError(PathOf(to));
  // Refusing a target that is not a regular file keeps the rename from replacing a link or a
  // special file; a folder would fail in renameat anyway.
  if (std::optional<struct stat> st = Stat(to); st && !S_ISREG(st->st_mode)) throw NotAPlainFileError(PathOf(to));
  BeforeFileWrite();
  if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0)
    ThrowErrno("cannot put " + PathOf(from) + " in place of " + PathOf(to));
}

// An old file with two names is refused before anything is written. The temporary takes the old
// file's owner and mode, and with `flush` both the file and the folder entry are flushed.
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
  // Returns true when the name was removed and false when it was already gone; any other failure
  // throws.
  if (::unlinkat(fd_, name.c_str(), 0) == 0) return true;
  if (errno == ENOENT) return false;
  ThrowErrno("cannot remove " + PathOf(name));
}

bool GameFolder::RemoveIfEmpty(const std::string& name) const {
  const std::optional<struct stat> st = Stat(name);
  // Only a regular file of zero bytes is removed; anything else, or a missing name, gives false.
  return st && S_ISREG(st->st_mode) && st->st_size == 0 && Remove(name);
}

void GameFolder::Sync() const {
  if (::fsync(fd_) != 0 && errno != EINVAL) ThrowErrno("cannot flush the folder " + path_ + " to disk");
}

// Gives nullopt when the file is missing, but throws when it exists and cannot be read.
std::optional<std::string> GameFolder::Read(const std::string& name) const {
  ScopedFd in{OpenExisting(name, O_RDONLY)};
  if (in.fd < 0) return std::nullopt;
  std::optional<std::string> text = ReadToEnd(in.fd);
  if (!text) ThrowErrno("cannot read " + PathOf(name));
  return text;
}

std::optional<std::string> ReadFileAt(const std::string& path) {
  const FolderAndName where = SplitGamePath(path);
  return GameFolder(where.folder).Read(where.name);
}

// For a regular file of 100 bytes, room is 101: one read takes 100 bytes and the next returns 0,
// so the text is cut to 100 with no regrowth. A file over max_bytes gets room max_bytes+1, and the
// extra byte read gives nullopt.
std::optional<std::string> ReadToEnd(int fd, size_t max_bytes) {
  // A plain file is read straight into room of its size (one byte more, to
  // see its end at once); what else there is, in steps that double.
  size_t room = 65536;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0)
    room = std::min(static_cast<size_t>(st.st_size), max_bytes) + 1;
  std::string text(room, '\0');
  size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) {
      text.resize(used);
      return text;
    }
    used += static_cast<size_t>(n);
    if (used > max_bytes) return std::nullopt;
  }
}

// With a negative `at`, the descriptor's own position is used and advanced; otherwise pwrite
// writes at `at` plus the bytes done, leaving the position alone.
void WriteWhole(int fd, const void* data, size_t size, off_t at, const std::string& what) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t put = at < 0 ? ::write(fd, bytes + done, size - done)
                               : ::pwrite(fd, bytes + done, size - done, at + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) ThrowErrno("cannot write " + what);
    // A write that puts nothing would loop forever, so it is reported as a full disk.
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
    // The end comes from fstat rather than O_APPEND, so the same size can be truncated back to on
    // failure.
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
